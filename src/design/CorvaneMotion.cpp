/*
 * Turns element and word positions into entrance delays and picks the pop-in timing, which takes
 * its delay from staggerDelay unless motion is reduced.
 */
#include "design/CorvaneMotion.h"

#include <algorithm>

namespace corvane {

double CorvaneMotion::staggerDelay(int index) {
    // Clamping comes before the cast, since a negative int would become a huge std::size_t.
    return stagger[std::size_t(std::clamp(index, 0, int(stagger.size()) - 1))];
}

double CorvaneMotion::wordDelay(int index) {
    return wordFirstDelay + wordInterval * std::max(index, 0);
}

MotionTiming CorvaneMotion::popIn(int index, bool reducesMotion) {
    if (reducesMotion)
        return MotionTiming::curve(easeOut, reducedEntrance);
    return MotionTiming::spring(popSpring, staggerDelay(index));
}

} // namespace corvane
