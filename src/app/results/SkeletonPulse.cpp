/*
 * A stateless triangle wave, eased, gives the mix between two colours, so any moment can be asked
 * for in any order.
 */
#include "results/SkeletonPulse.h"

#include "design/CorvaneMotion.h"

#include <cmath>

namespace corvane::SkeletonPulse {

double lit(double elapsed) {
    if (!(elapsed > 0))
        return 0;
    // At 1.05 s the phase is 1.5, folded back to 0.5: as lit as at 0.35 s.
    const double phase = std::fmod(elapsed / halfPeriod, 2.0); // 0→1 lights up, 1→2 dims again
    return CorvaneMotion::easeInOut.value(phase <= 1 ? phase : 2 - phase);
}

RGBA fill(const RGBA& rest, const RGBA& lit, double elapsed, bool animates) {
    if (!animates)
        return rest;
    const double t = SkeletonPulse::lit(elapsed);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(rest.red, lit.red), mix(rest.green, lit.green), mix(rest.blue, lit.blue),
            mix(rest.alpha, lit.alpha)};
}

} // namespace corvane::SkeletonPulse
