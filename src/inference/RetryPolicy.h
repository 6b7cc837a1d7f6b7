#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace corvane {

// How a download cut short by a failure that may pass (a dropped connection, a time-out, a 429, a 5xx) is
// tried again: a few times in a row, with growing waits, or as long as the server asks when it says so.
// An attempt that brought new bytes starts the count again. A plain value.
struct RetryPolicy {
    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    // Attempts in a row without a new byte before the download fails.
    int attempts = 5;
    // The wait after the first fruitless attempt; each further one doubles, up to longestWait.
    std::chrono::milliseconds firstWait{2'000};
    std::chrono::milliseconds longestWait{60'000};
    // A server that asks for a longer wait than this is not waited for: the download fails at once.
    std::chrono::seconds longestRetryAfter{300};
    // How a wait is spent: a timer on the calling thread's event loop by default, ended early when
    // `stop` is requested. Tests put a stand-in that records the waits and returns.
    Wait wait = sleep;

    // The wait before the next attempt after `fruitless` attempts in a row (1 for the first), or nothing
    // when there is none left.
    std::optional<std::chrono::milliseconds> delay(int fruitless,
                                                   std::optional<std::chrono::seconds> retryAfter) const;

    static QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop);
};

} // namespace corvane
