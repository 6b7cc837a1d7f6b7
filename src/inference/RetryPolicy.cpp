#include "inference/RetryPolicy.h"

#include <QCoroTimer>
#include <QTimer>
#include <algorithm>

namespace corvane {

std::optional<std::chrono::milliseconds>
RetryPolicy::delay(int fruitless, std::optional<std::chrono::seconds> retryAfter) const {
    if (fruitless >= attempts) {
        return std::nullopt;
    }
    if (retryAfter) {
        if (*retryAfter > longestRetryAfter) {
            return std::nullopt;
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(*retryAfter);
    }
    std::chrono::milliseconds wait = firstWait;
    for (int i = 1; i < fruitless && wait < longestWait; ++i) {
        wait *= 2;
    }
    return std::min(wait, longestWait);
}

QCoro::Task<void> RetryPolicy::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    // A stop ends the wait at once; the caller checks for it. The callback goes before the timer does, and
    // a queued call dies with its target.
    std::stop_callback onStop(stop, [&timer] {
        QMetaObject::invokeMethod(
            &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    co_await timer;
}

} // namespace corvane
