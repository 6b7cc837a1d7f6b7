/*
 * Supplies the shared live clock and combines the requests for reduced motion.
 */
#include "design/ThemeEnvironment.h"

#include <QtGlobal>

namespace corvane {

std::shared_ptr<const AnimationClock> ThemeEnvironment::liveClock() {
    static const auto clock = std::make_shared<const LiveAnimationClock>();
    return clock;
}

bool resolveReducesMotion(bool desktopDisablesAnimations, bool appAsksReducedMotion) {
    // An unset or non-numeric variable reads as 0, which leaves the decision to the arguments.
    if (qEnvironmentVariableIntValue("CORVANE_REDUCE_MOTION") == 1)
        return true;
    return desktopDisablesAnimations || appAsksReducedMotion;
}

} // namespace corvane
