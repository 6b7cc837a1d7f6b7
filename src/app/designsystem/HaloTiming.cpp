/*
 * Turns a clock reading into a gradient angle, or into one fixed angle when the halo may not move.
 */
#include "designsystem/HaloTiming.h"

#include <cmath>

namespace corvane::HaloTiming {

namespace {
constexpr double darkRevolution = 8.0;
constexpr double lightRevolution = 7.0;
} // namespace

double period(std::optional<double> revolution, bool isDark) {
    if (revolution)
        return *revolution;
    return isDark ? darkRevolution : lightRevolution;
}

bool turns(double period, bool reducesMotion, bool usesStaticBackdrop) {
    // An infinite period counts as still, and NaN fails the comparison with zero, so angle() never
    // divides by either.
    return !reducesMotion && !usesStaticBackdrop && period > 0.0 && std::isfinite(period);
}

double angle(double now, double period, bool reducesMotion, bool usesStaticBackdrop) {
    if (!turns(period, reducesMotion, usesStaticBackdrop))
        return stillAngle;
    // With a period of 8, now = 18 leaves 2, and 2 / 8 × 360 gives 90°.
    return std::fmod(now, period) / period * 360.0;
}

} // namespace corvane::HaloTiming
