#pragma once

#include <optional>

namespace corvane {

// When and at which angle the glow halo is drawn. The angle follows the animation clock, not the time the
// halo came on screen, so halos with one period turn in step and a halo shown again continues where the
// clock stands.
namespace HaloTiming {

// The angle at which a still halo stands (reduce motion, static backdrop).
inline constexpr double stillAngle = 40.0;

// The time of one turn: `revolution` when given, else the palette's default (dark or light).
double period(std::optional<double> revolution, bool isDark);

// The gradient's starting angle in degrees at `now` (seconds since 2001): (now mod period) / period × 360
// with the floating-point remainder. A still halo (either flag) or a period that is not positive stands
// at the still angle.
double angle(double now, double period, bool reducesMotion, bool usesStaticBackdrop);

// True when the halo needs a timeline at all.
bool turns(double period, bool reducesMotion, bool usesStaticBackdrop);

} // namespace HaloTiming

} // namespace corvane
