#pragma once

#include "kit/session/SessionTimer.h"

namespace corvane {

// The live session timer: a precise single-shot Qt timer on the GUI thread. Needs a QCoreApplication.
class QtSessionTimer : public SessionTimer {
public:
    std::shared_ptr<SessionTimerToken> schedule(double seconds, std::function<void()> action) override;
};

} // namespace corvane
