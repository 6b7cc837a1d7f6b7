#include "kit/session/QtSessionTimer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cmath>

namespace corvane {

namespace {

// Shared by the token and the pending timer. `cancelled` is the only state touched from other threads;
// `timer` is created, read and deleted on the GUI thread only.
struct TimerState {
    std::atomic<bool> cancelled = false;
    QPointer<QTimer> timer;
};

class Token : public SessionTimerToken {
public:
    explicit Token(std::shared_ptr<TimerState> state) : m_state(std::move(state)) {}

    void cancel() override {
        m_state->cancelled = true;
        // Stop the Qt timer early on its own thread; the flag alone already keeps the action from running.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = m_state] {
                if (state->timer) {
                    state->timer->stop();
                    state->timer->deleteLater();
                }
            },
            Qt::QueuedConnection);
    }

private:
    std::shared_ptr<TimerState> m_state;
};

} // namespace

std::shared_ptr<SessionTimerToken> QtSessionTimer::schedule(double seconds, std::function<void()> action) {
    auto state = std::make_shared<TimerState>();
    const int msec = std::max(0, int(std::lround(seconds * 1000.0)));
    // Queued even on the GUI thread, so that a zero interval never runs inside schedule().
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state, msec, action = std::move(action)]() mutable {
            if (state->cancelled)
                return;
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            state->timer = timer;
            QObject::connect(timer, &QTimer::timeout, timer, [state, timer, action = std::move(action)] {
                timer->deleteLater();
                if (!state->cancelled)
                    action();
            });
            timer->start(msec);
        },
        Qt::QueuedConnection);
    return std::make_shared<Token>(std::move(state));
}

} // namespace corvane
