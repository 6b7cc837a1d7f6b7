#pragma once

namespace corvane {

// The progress window's movements that need no display: how a heat-map day grows in, how the review
// options shake after a wrong answer and how the review's feedback row comes in.
namespace ProgressMotion {

struct CellLook {
    double scale = 1;
    double opacity = 1;
    bool operator==(const CellLook&) const = default;
};

// A day of the heat map `elapsed` seconds after its entrance started (none yet: negative infinity). It
// grows from 0.4 and fades in with the column spring, delayed by 0.018 s per week column; under reduce
// motion or in a still picture it is whole from the start.
CellLook heatCell(double elapsed, int column, bool reducesMotion, bool usesStaticBackdrop);
// Seconds after which every column has settled.
double heatEntranceDuration();

// The options' horizontal offset for the shake value: 5 × sin(4π × value), at rest on whole numbers.
double shakeOffset(double value);
// One shake: the value eases out from n to n + 1 in 0.4 s.
inline constexpr double shakeDuration = 0.4;

// A feedback row at `share` of its coming in (0: not yet, 1: in place; eased): it fades in as it rises
// the last 6 pt into its place.
struct RowLook {
    double opacity = 1;
    double offsetY = 0;
    bool operator==(const RowLook&) const = default;
};
RowLook feedbackRow(double share);
// The coming in eases out over 0.35 s.
inline constexpr double feedbackRowDuration = 0.35;
inline constexpr double feedbackRowOffset = 6;

} // namespace ProgressMotion
} // namespace corvane
