#pragma once

#include "design/MotionTiming.h"

namespace corvane {

// How the progress gauges and the streak flame move. Gauges grow from empty to their value when they
// come on screen and glide to each new value, on the curve (0.2, 0.8, 0.2, 1.0); under reduced motion
// they draw their value at once. The flame sways (grows by 8 % and leans 4° left, about its bottom
// centre) on a 0.8 s ease-in-out, back and forth forever, and stays upright under reduced motion.
struct GaugeMotion {
    static constexpr CubicBezier curve{0.2, 0.8, 0.2, 1.0};
    static constexpr double ringDuration = 1.2;
    static constexpr double ringDelay = 0.2;
    static constexpr double barDuration = 1.1;
    static constexpr double barDelay = 0.3;
    static constexpr double flameHalfPeriod = 0.8;
    static constexpr double flameScale = 1.08;
    static constexpr double flameLeanDegrees = -4;

    static MotionTiming ring() { return MotionTiming::curve(curve, ringDuration, ringDelay); }
    static MotionTiming bar() { return MotionTiming::curve(curve, barDuration, barDelay); }

    // The flame's pose `elapsed` seconds after it came on screen: 0 upright, 1 fully leaning.
    static double flameLean(double elapsed, bool reducesMotion);
};

} // namespace corvane
