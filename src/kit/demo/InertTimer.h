#pragma once

#include "kit/session/SessionTimer.h"

namespace corvane {

// A session timer that never fires, for the snapshot run: the action is dropped at once and cancelling does
// nothing, so a demo session is never marked slow and a clean text never closes itself. Stateless; usable
// from any thread.
class InertTimer final : public SessionTimer {
public:
    std::shared_ptr<SessionTimerToken> schedule(double, std::function<void()>) override {
        return std::make_shared<Token>();
    }

private:
    class Token final : public SessionTimerToken {
    public:
        void cancel() override {}
    };
};

} // namespace corvane
