/*
 * Turns elapsed time or a progress value into scale, opacity and offset through plain functions
 * that keep no state.
 */
#include "progress/ProgressMotion.h"

#include "design/CorvaneMotion.h"
#include "design/MotionTiming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::ProgressMotion {

namespace {
constexpr double columnDelay = 0.018;
constexpr int columns = 20;

MotionTiming cellTiming(int column) {
    // Column 19, the last of the 20, starts 19 × 0.018 = 0.342 s late, which is why
    // heatEntranceDuration asks for that column's total.
    return MotionTiming::spring(CorvaneMotion::columnSpring, std::max(column, 0) * columnDelay);
}
} // namespace

CellLook heatCell(double elapsed, int column, bool reducesMotion, bool usesStaticBackdrop) {
    if (reducesMotion || usesStaticBackdrop)
        return {};
    if (!(elapsed >= 0)) // not started (or NaN)
        return {0.4, 0};
    const double p = cellTiming(column).progress(elapsed);
    // Only the opacity is clamped; the scale follows the spring even if it passes 1.
    return {0.4 + 0.6 * p, std::clamp(p, 0.0, 1.0)};
}

double heatEntranceDuration() {
    return cellTiming(columns - 1).totalDuration();
}

double shakeOffset(double value) {
    // A value of 0.125 gives sin(π/2), the full offset of 5; one unit holds two full swings.
    return 5 * std::sin(4 * std::numbers::pi * value);
}

RowLook feedbackRow(double share) {
    const double shown = std::clamp(share, 0.0, 1.0);
    return {shown, (1 - shown) * feedbackRowOffset};
}

} // namespace corvane::ProgressMotion
