#pragma once

#include <functional>
#include <memory>

namespace corvane {

// Stops a scheduled action. Cancelling before the action ran means it never runs; cancelling again, or
// after it ran, changes nothing. Dropping a token does not cancel its timer.
class SessionTimerToken {
public:
    virtual ~SessionTimerToken() = default;
    virtual void cancel() = 0;
};

// A one-shot delayed action on the GUI thread. schedule() may be called from any thread, returns at once
// and never runs the action inside itself, even for a zero interval.
class SessionTimer {
public:
    virtual ~SessionTimer() = default;
    virtual std::shared_ptr<SessionTimerToken> schedule(double seconds, std::function<void()> action) = 0;
};

} // namespace corvane
