/*
 * Turns elapsed seconds into the flame's lean with an eased triangle wave of 1.6 s: at 1.2 s the
 * linear part is 2 - 1.5 = 0.5, on the way back.
 */
#include "menubar/GaugeMotion.h"

#include "design/CorvaneMotion.h"

#include <cmath>

namespace corvane {

double GaugeMotion::flameLean(double elapsed, bool reducesMotion) {
    if (reducesMotion || !(elapsed > 0))
        return 0;
    const double cycle = std::fmod(elapsed, 2 * flameHalfPeriod);
    const double linear = cycle <= flameHalfPeriod ? cycle / flameHalfPeriod : 2 - cycle / flameHalfPeriod;
    return CorvaneMotion::easeInOut.value(linear);
}

} // namespace corvane
