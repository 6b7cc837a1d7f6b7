#pragma once

#include "design/RGBA.h"

namespace corvane::SkeletonPulse {

// A placeholder bar's fill while its content loads: from the rest colour towards the lit one over 0.7 s
// (ease-in-out), back over the next 0.7 s, for as long as it is on screen. A bar that does not animate
// (reduce motion, still backdrop) stays at rest.
inline constexpr double halfPeriod = 0.7;

// How lit the bar is, 0 to 1, `elapsed` seconds after it came on screen (0 before).
double lit(double elapsed);
RGBA fill(const RGBA& rest, const RGBA& lit, double elapsed, bool animates);

} // namespace corvane::SkeletonPulse
