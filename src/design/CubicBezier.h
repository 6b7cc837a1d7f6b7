#pragma once

namespace corvane {

// A timing curve: the cubic Bézier from (0, 0) to (1, 1) through two inner control points, as in CSS.
// The control points' x lie in 0...1; their y may leave it (a curve that overshoots, like (0.2, 1.05)).
// Shared by every view that eases a value; the named curves are CorvaneMotion's tokens.
struct CubicBezier {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    // The eased value at a linear progress; progress is clamped to 0...1, so 0 gives 0 and 1 gives 1.
    double value(double progress) const;

    bool operator==(const CubicBezier&) const = default;
};

} // namespace corvane
