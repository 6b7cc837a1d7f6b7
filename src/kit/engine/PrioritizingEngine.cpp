/*
 * Background work goes through runWhenFree, which waits in waitForModel for m_isBackgroundBusy to
 * be set on its behalf, registers itself in m_running, runs, and hands the model on. Interactive
 * work skips that queue and only raises m_interactiveCount, which keeps background runs from
 * starting. Each locked section collects its stops and wake-ups in an Effects and runs them after
 * unlocking.
 */
#include "kit/engine/PrioritizingEngine.h"

#include "kit/app/CorvaneError.h"
#include "kit/async/AsyncEvent.h"

#include <algorithm>

namespace corvane {

namespace {

// A prefix preparation in the shape of a generation, so that it queues and yields like one.
QCoro::Task<GenerationOutput> preparedPrefix(std::shared_ptr<TextGenerationEngine> base,
                                             GenerationRequest request, std::stop_token stop) {
    co_await base->preparePrefix(std::move(request), std::move(stop));
    co_return GenerationOutput{};
}

} // namespace

// Call it without m_mutex: request_stop runs its callbacks on this thread, and they may come back
// into the engine and lock again.
void PrioritizingEngine::Effects::run() {
    for (const auto& source : stop)
        source->request_stop();
    for (const auto& event : wake)
        event->set();
}

PrioritizingEngine::PrioritizingEngine(std::shared_ptr<TextGenerationEngine> base)
    : m_base(std::move(base)) {}

PrioritizingEngine::~PrioritizingEngine() = default;

QString PrioritizingEngine::modelID() const {
    return m_base->modelID();
}

int PrioritizingEngine::waitingCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_waiting.size());
}

QCoro::Task<> PrioritizingEngine::prepare() {
    // The local copy keeps the base engine alive while this coroutine is suspended.
    auto base = m_base;
    co_await base->prepare();
}

QCoro::Task<> PrioritizingEngine::unload() {
    auto base = m_base;
    co_await base->unload();
}

QCoro::Task<GenerationOutput> PrioritizingEngine::generate(GenerationRequest request, std::stop_token stop,
                                                           PartialCallback onPartial) {
    if (request.priority == GenerationPriority::interactive)
        return generateInteractive(std::move(request), std::move(stop), std::move(onPartial));
    auto base = m_base;
    return runWhenFree(
        [base, request = std::move(request), onPartial = std::move(onPartial)](std::stop_token runStop) {
            return base->generate(request, std::move(runStop), onPartial);
        },
        std::move(stop));
}

QCoro::Task<> PrioritizingEngine::preparePrefix(GenerationRequest request, std::stop_token stop) {
    auto base = m_base;
    // The request's own priority is not looked at: even one marked interactive queues here.
    co_await runWhenFree(
        [base, request = std::move(request)](std::stop_token runStop) {
            return preparedPrefix(base, request, std::move(runStop));
        },
        std::move(stop));
}

QCoro::Task<GenerationOutput> PrioritizingEngine::generateInteractive(GenerationRequest request,
                                                                      std::stop_token stop,
                                                                      PartialCallback onPartial) {
    {
        Effects effects;
        {
            std::lock_guard lock(m_mutex);
            // Raised under the same lock that stops the current run, so a background request that
            // locks later sees the count and does not start.
            ++m_interactiveCount;
            stopRunningBackground(effects);
        }
        effects.run();
    }
    std::optional<GenerationOutput> output;
    std::exception_ptr error;
    try {
        output = co_await m_base->generate(std::move(request), stop, std::move(onPartial));
    } catch (...) {
        // Held back so that the count drops after a failure too; otherwise background requests
        // would wait forever.
        error = std::current_exception();
    }
    {
        Effects effects;
        {
            std::lock_guard lock(m_mutex);
            --m_interactiveCount;
            handModelToNextWaiting(effects);
        }
        effects.run();
    }
    if (error)
        std::rethrow_exception(error);
    co_return std::move(*output);
}

QCoro::Task<GenerationOutput> PrioritizingEngine::runWhenFree(Run run, std::stop_token stop) {
    qint64 order;
    {
        std::lock_guard lock(m_mutex);
        // Taken once and kept through every retry, so a stopped run does not overtake requests
        // that came after it.
        order = ++m_lastOrder;
    }
    for (;;) {
        co_await waitForModel(order, stop);

        auto runStop = std::make_shared<std::stop_source>();
        quint64 id = 0;
        bool givesBack = false;
        {
            Effects effects;
            {
                std::lock_guard lock(m_mutex);
                // Checked again because the lock was free since waitForModel returned. With
                // m_running still empty, an interactive or newer request arriving in that gap
                // found nothing to stop, so this run has to yield by itself.
                givesBack = m_interactiveCount > 0 ||
                            std::any_of(m_waiting.begin(), m_waiting.end(),
                                        [order](const Waiter& w) { return w.order > order; });
                if (givesBack) {
                    giveModelBack(effects);
                } else {
                    id = ++m_lastID;
                    m_running = RunningBackground{id, order, runStop};
                }
            }
            effects.run();
        }
        if (givesBack)
            continue;

        // The run has its own stop source, so that the scheduler can stop it without cancelling the caller.
        std::optional<GenerationOutput> output;
        std::exception_ptr error;
        {
            std::stop_callback forward(stop, [runStop] { runStop->request_stop(); });
            try {
                output = co_await run(runStop->get_token());
            } catch (...) {
                error = std::current_exception();
            }
        }
        bool wasStopped = false;
        {
            Effects effects;
            {
                std::lock_guard lock(m_mutex);
                m_running.reset();
                // Tells a stop by the scheduler from a failure of the run, and forgets the id in
                // the same step.
                wasStopped = m_preempted.remove(id);
                giveModelBack(effects);
            }
            effects.run();
        }
        if (output)
            co_return std::move(*output);
        // An error after a scheduler stop is dropped and the loop runs the request again, unless
        // the caller has cancelled as well.
        if (!wasStopped || stop.stop_requested())
            std::rethrow_exception(error);
    }
}

// A normal return means the caller holds the model and must call giveModelBack; Cancelled means it
// holds nothing.
QCoro::Task<> PrioritizingEngine::waitForModel(qint64 order, std::stop_token stop) {
    for (;;) {
        if (stop.stop_requested())
            throw Cancelled();
        auto resume = std::make_shared<AsyncEvent>();
        quint64 id = 0;
        {
            Effects effects;
            bool taken = false;
            {
                std::lock_guard lock(m_mutex);
                if (m_interactiveCount == 0) {
                    if (!m_isBackgroundBusy) {
                        m_isBackgroundBusy = true;
                        taken = true;
                    } else if (m_running && m_running->order < order) {
                        // If request 5 arrives while 3 runs, 3 is stopped and 5 still queues
                        // below. When 3 ends it hands the model to 5, then waits again under its
                        // old order.
                        m_preempted.insert(m_running->id);
                        effects.stop.push_back(m_running->stop);
                    }
                }
                if (!taken) {
                    id = ++m_lastID;
                    m_waiting.append({id, order, resume});
                }
            }
            effects.run();
            if (taken)
                co_return;
        }
        {
            // Runs at once when the stop came before it was registered.
            std::stop_callback onStop(stop, [this, id] { stopWaiting(id); });
            co_await resume->wait();
        }
        Effects effects;
        bool holdsModel = false;
        bool cancelled = false;
        {
            std::lock_guard lock(m_mutex);
            // Missing from m_admitted means stopWaiting did the waking, so the loop goes round and
            // throws Cancelled at its top.
            if (m_admitted.remove(id)) {
                if (stop.stop_requested()) {
                    // The model was already handed over, so it has to be passed on; otherwise it
                    // would stay busy with nobody using it.
                    giveModelBack(effects);
                    cancelled = true;
                } else if (m_interactiveCount == 0) {
                    holdsModel = true;
                } else {
                    // An interactive request came between the wake-up and this lock; the model is
                    // freed and this request queues again.
                    giveModelBack(effects);
                }
            }
        }
        effects.run();
        if (cancelled)
            throw Cancelled();
        if (holdsModel)
            co_return;
    }
}

void PrioritizingEngine::stopRunningBackground(Effects& effects) {
    if (!m_running)
        return;
    m_preempted.insert(m_running->id);
    effects.stop.push_back(m_running->stop);
}

void PrioritizingEngine::handModelToNextWaiting(Effects& effects) {
    if (m_interactiveCount != 0 || m_isBackgroundBusy || m_waiting.isEmpty())
        return;
    qsizetype pick = 0;
    for (qsizetype i = 1; i < m_waiting.size(); ++i)
        if (m_waiting[i].order > m_waiting[pick].order)
            pick = i;
    const Waiter waiter = m_waiting.takeAt(pick);
    // Set for the waiter before it resumes, so that no other request can take the model in
    // between.
    m_isBackgroundBusy = true;
    m_admitted.insert(waiter.id);
    effects.wake.push_back(waiter.resume);
}

void PrioritizingEngine::giveModelBack(Effects& effects) {
    m_isBackgroundBusy = false;
    handModelToNextWaiting(effects);
}

void PrioritizingEngine::stopWaiting(quint64 id) {
    std::shared_ptr<AsyncEvent> resume;
    {
        std::lock_guard lock(m_mutex);
        const auto it =
            std::find_if(m_waiting.begin(), m_waiting.end(), [id](const Waiter& w) { return w.id == id; });
        // Already admitted: the waiter sees the stop itself when it resumes and gives the model
        // back.
        if (it == m_waiting.end())
            return;
        resume = it->resume;
        m_waiting.erase(it);
    }
    resume->set();
}

} // namespace corvane
