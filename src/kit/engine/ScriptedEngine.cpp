/*
 * Plays back prepared replies as if a model had produced them. A generate call picks and removes
 * its reply under the lock, then plays it without the lock: partial texts, gate, and finally
 * failure or text. Replies must therefore be added before the call that needs them, and each
 * serves one call.
 */
#include "kit/engine/ScriptedEngine.h"

#include "kit/async/AsyncEvent.h"

namespace corvane {

ScriptedEngine::ScriptedEngine(QString modelID) : m_modelID(std::move(modelID)) {}

ScriptedEngine::~ScriptedEngine() = default;

void ScriptedEngine::add(ScriptedReply reply) {
    std::lock_guard lock(m_mutex);
    m_replies.append(std::move(reply));
}

void ScriptedEngine::add(QString key, ScriptedReply reply) {
    std::lock_guard lock(m_mutex);
    m_keyed.append({std::move(key), std::move(reply)});
}

QList<ScriptedEngine::Call> ScriptedEngine::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QStringList ScriptedEngine::log() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

int ScriptedEngine::prepareCount() const {
    std::lock_guard lock(m_mutex);
    return m_prepareCount;
}

int ScriptedEngine::unloadCount() const {
    std::lock_guard lock(m_mutex);
    return m_unloadCount;
}

void ScriptedEngine::record(QString line) {
    std::lock_guard lock(m_mutex);
    m_log.append(std::move(line));
}

QCoro::Task<> ScriptedEngine::prepare() {
    std::lock_guard lock(m_mutex);
    ++m_prepareCount;
    co_return;
}

QCoro::Task<> ScriptedEngine::unload() {
    std::lock_guard lock(m_mutex);
    ++m_unloadCount;
    co_return;
}

QCoro::Task<GenerationOutput> ScriptedEngine::generate(GenerationRequest request, std::stop_token stop,
                                                       PartialCallback onPartial) {
    std::optional<ScriptedReply> reply;
    QString name = request.user;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before a reply is sought, so calls that fail for want of one appear too.
        m_calls.append({request, bool(onPartial)});
        // Keys are tried in the order added. Taking an element shifts the list, which is harmless
        // because the loop ends once a reply is found.
        for (qsizetype i = 0; i < m_keyed.size() && !reply; ++i)
            if (request.user.contains(m_keyed[i].first)) {
                name = m_keyed[i].first;
                reply = m_keyed.takeAt(i).second;
            }
        if (!reply && !m_replies.isEmpty())
            reply = m_replies.takeFirst();
        m_log.append(QStringLiteral("start ") + name);
    }
    // record() locks the same non-recursive mutex, so it may only be called after the block above
    // has released it.
    if (!reply) {
        record(QStringLiteral("fail ") + name);
        throw CorvaneError::generationFailed(QStringLiteral("no scripted reply"));
    }
    const bool listens = !reply->finishesDespiteStop;
    auto stopped = [&] {
        record(QStringLiteral("stop ") + name);
        return Cancelled();
    };
    for (const QString& partial : reply->partials) {
        if (listens && stop.stop_requested())
            throw stopped();
        if (onPartial)
            co_await onPartial(partial);
    }
    if (reply->gate) {
        // An empty token can never be stopped, so a reply that ignores stops waits until the gate
        // opens.
        const bool opened = co_await reply->gate->wait(listens ? stop : std::stop_token());
        if (!opened)
            throw stopped();
    }
    // Also covers replies without partials or gate, and lets a stop win over a scripted failure.
    if (listens && stop.stop_requested())
        throw stopped();
    if (reply->failure) {
        record(QStringLiteral("fail ") + name);
        throw *reply->failure;
    }
    record(QStringLiteral("end ") + name);
    co_return GenerationOutput{reply->text, reply->metrics};
}

} // namespace corvane
