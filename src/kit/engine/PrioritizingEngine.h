#pragma once

#include "kit/engine/TextGenerationEngine.h"

#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

class AsyncEvent;

// Orders requests in front of one model. Interactive requests go to the base engine at once and stop the
// background run in progress. Background requests hold the model one at a time, newest first; a newer one
// also stops an older running one. A stopped background run runs again from the start once the model is
// free, unless it finished anyway or its caller was cancelled.
//
// Threads: all state below is guarded by m_mutex, which is never held across the base engine's calls,
// a stop request or a wake-up. Waiting is by suspension only. The engine must outlive its requests.
class PrioritizingEngine final : public TextGenerationEngine {
public:
    explicit PrioritizingEngine(std::shared_ptr<TextGenerationEngine> base);
    ~PrioritizingEngine() override;

    QString modelID() const override;
    // Background requests waiting for the model.
    int waitingCount() const;
    QCoro::Task<> prepare() override;
    QCoro::Task<GenerationOutput> generate(GenerationRequest request, std::stop_token stop,
                                           PartialCallback onPartial = {}) override;
    // Waits for the model and yields it like a background request: an interactive request stops it.
    QCoro::Task<> preparePrefix(GenerationRequest request, std::stop_token stop) override;
    QCoro::Task<> unload() override;

private:
    struct Waiter {
        quint64 id;
        qint64 order;
        std::shared_ptr<AsyncEvent> resume;
    };
    struct RunningBackground {
        quint64 id;
        qint64 order;
        std::shared_ptr<std::stop_source> stop;
    };
    // What a locked section decided to signal; carried out once the lock is released.
    struct Effects {
        std::vector<std::shared_ptr<AsyncEvent>> wake;
        std::vector<std::shared_ptr<std::stop_source>> stop;
        void run();
    };

    QCoro::Task<GenerationOutput> generateInteractive(GenerationRequest request, std::stop_token stop,
                                                      PartialCallback onPartial);
    using Run = std::function<QCoro::Task<GenerationOutput>(std::stop_token)>;
    // Runs `run` as background work (its token is the scheduler's and the caller's stop in one).
    QCoro::Task<GenerationOutput> runWhenFree(Run run, std::stop_token stop);
    QCoro::Task<> waitForModel(qint64 order, std::stop_token stop);
    // The three below run with m_mutex held.
    void stopRunningBackground(Effects& effects);
    void handModelToNextWaiting(Effects& effects);
    void giveModelBack(Effects& effects);
    void stopWaiting(quint64 id);

    const std::shared_ptr<TextGenerationEngine> m_base;

    mutable std::mutex m_mutex;
    qint64 m_interactiveCount = 0;   // interactive requests inside the base engine
    bool m_isBackgroundBusy = false; // a background request holds the model
    std::optional<RunningBackground> m_running;
    QSet<quint64> m_preempted; // runs the scheduler stopped
    QList<Waiter> m_waiting;   // in the order they began to wait
    QSet<quint64> m_admitted;  // handed the model, not yet resumed
    qint64 m_lastOrder = 0;
    quint64 m_lastID = 0;
};

} // namespace corvane
