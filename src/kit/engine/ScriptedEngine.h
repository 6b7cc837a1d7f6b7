#pragma once

#include "kit/app/CorvaneError.h"
#include "kit/engine/TextGenerationEngine.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

class AsyncEvent;

// One scripted generation: partial texts handed to the callback in order, then, when a gate is given, a wait
// for it, then the text (or the failure). A stop request ends the run with Cancelled at the next step,
// unless the reply finishes regardless.
struct ScriptedReply {
    QStringList partials;
    QString text;
    std::optional<CorvaneError> failure;
    std::shared_ptr<AsyncEvent> gate;
    bool finishesDespiteStop = false;
    std::optional<GenerationMetrics> metrics;

    static ScriptedReply withText(QString text) {
        ScriptedReply reply;
        reply.text = std::move(text);
        return reply;
    }
    static ScriptedReply streamed(QStringList partials, QString text) {
        ScriptedReply reply = withText(std::move(text));
        reply.partials = std::move(partials);
        return reply;
    }
    static ScriptedReply failing(CorvaneError error) {
        ScriptedReply reply;
        reply.failure = std::move(error);
        return reply;
    }
    static ScriptedReply gated(std::shared_ptr<AsyncEvent> gate, QString text) {
        ScriptedReply reply = withText(std::move(text));
        reply.gate = std::move(gate);
        return reply;
    }
};

// A test and demo double of the engine seam: replies are given in advance, and every call is recorded.
// Thread-safe: its state is guarded by one mutex, never held while awaiting.
class ScriptedEngine final : public TextGenerationEngine {
public:
    struct Call {
        GenerationRequest request;
        bool hadPartialCallback = false;
    };

    explicit ScriptedEngine(QString modelID = QStringLiteral("scripted"));
    ~ScriptedEngine() override;

    // Replies are taken in the order given. A reply added with a key is taken first by a request whose user
    // message contains the key; the key also names the run in the log.
    void add(ScriptedReply reply);
    void add(QString key, ScriptedReply reply);

    QList<Call> calls() const;
    // "start K", then "end K", "stop K" (ended by a stop request) or "fail K", K being the key or the user text.
    QStringList log() const;
    int prepareCount() const;
    int unloadCount() const;

    QString modelID() const override { return m_modelID; }
    QCoro::Task<> prepare() override;
    QCoro::Task<GenerationOutput> generate(GenerationRequest request, std::stop_token stop,
                                           PartialCallback onPartial = {}) override;
    QCoro::Task<> unload() override;

private:
    void record(QString line);

    const QString m_modelID;
    mutable std::mutex m_mutex;
    QList<std::pair<QString, ScriptedReply>> m_keyed;
    QList<ScriptedReply> m_replies;
    QList<Call> m_calls;
    QStringList m_log;
    int m_prepareCount = 0;
    int m_unloadCount = 0;
};

} // namespace corvane
