/*
 * Checks the motion layer from its numbers up to the environment that views read. Curves and
 * springs map time or progress to a value, MotionTiming adds a delay and an end to one of them,
 * and AnimatedValue uses a timing to move between two numbers. None of these read a clock: the
 * caller passes the time, which lets the tests jump to any moment. Clocks are tested separately,
 * and ThemeEnvironment joins a clock with the palette and the motion switches.
 */
#include "design/AnimationClock.h"
#include "design/CorvaneMotion.h"
#include "design/CubicBezier.h"
#include "design/MotionTiming.h"
#include "design/Spring.h"
#include "design/ThemeEnvironment.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(MotionTokensTest, StaggerAndWordDelays) {
    struct Case {
        int index;
        double stagger;
        double word;
    };
    // The stagger grows by 0.09 s per index and stops at 0.42: index 2 gives 0.18, while index 5
    // would give 0.45 and is capped. The word delay is 0.2 + 0.045 * index with no cap, so index
    // 10 gives 0.65. Negative indexes count as 0 in both.
    const Case cases[] = {{-3, 0, 0.2},
                          {-1, 0, 0.2},
                          {0, 0, 0.2},
                          {2, 0.18, 0.29},
                          {5, 0.42, 0.425},
                          {10, 0.42, 0.65},
                          {40, 0.42, 0.2 + 0.045 * 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(CorvaneMotion::staggerDelay(c.index), c.stagger) << c.index;
        EXPECT_DOUBLE_EQ(CorvaneMotion::wordDelay(c.index), c.word) << c.index;
    }
    // The replacement tint's shares are of its duration: full at 1.1 s, fading from 2.18 s.
    EXPECT_DOUBLE_EQ(
        CorvaneMotion::replaceTintDelay + CorvaneMotion::replaceTintIn * CorvaneMotion::replaceTint, 1.1);
    EXPECT_DOUBLE_EQ(
        CorvaneMotion::replaceTintDelay + CorvaneMotion::replaceTintOut * CorvaneMotion::replaceTint, 2.18);
}

TEST(CubicBezierTest, EasesBetweenFixedEnds) {
    struct Case {
        CubicBezier curve;
        double progress;
        double expected;
    };
    const Case cases[] = {
        {CorvaneMotion::linear, 0.3, 0.3},
        {CorvaneMotion::easeInOut, 0.5, 0.5}, // symmetric curve
        {CorvaneMotion::easeInOut, 0, 0},
        {CorvaneMotion::easeInOut, 1, 1},
        {CorvaneMotion::easeInOut, -0.5, 0}, // clamped
        {CorvaneMotion::easeInOut, 1.5, 1},
        {CorvaneMotion::ease, 0.25, 0.40851059}, // the CSS reference value of `ease`
        {CorvaneMotion::easeOut, 0.5, 0.68464319},
        {CorvaneMotion::easeIn, 0.5, 1 - 0.68464319}, // mirror of ease-out
    };
    // The tolerance is wider than rounding error because a curve's x has to be inverted
    // numerically and the expected values are written to eight digits.
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.value(c.progress), c.expected, 1e-6) << c.progress;
}

TEST(CubicBezierTest, OvershootingAndFlatCurves) {
    // (0.2, 0.9) (0.2, 1.05) passes 1 before settling back to it.
    const CubicBezier overshoot{0.2, 0.9, 0.2, 1.05};
    double peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, overshoot.value(i / 100.0));
    EXPECT_GT(peak, 1.0);
    // The end is compared exactly: a curve that has passed 1 must still finish on its target, or
    // the animated value would jump when the animation stops.
    EXPECT_EQ(overshoot.value(1), 1);
    // Flat start and end (x1 = x2 = 0 or 1) still invert monotonically.
    const CubicBezier flat{1, 0, 0, 1};
    // Here x(s) = 3s - 6s^2 + 4s^3, whose slope 3(1 - 2s)^2 is zero at s = 0.5, so a solver that
    // divides by the slope would fail there. Sample i = 100 hits that point. The start value of -1
    // lets the first sample pass, and 1e-9 allows for rounding.
    double last = -1;
    for (int i = 0; i <= 200; ++i) {
        const double v = flat.value(i / 200.0);
        EXPECT_GE(v, last - 1e-9);
        last = v;
    }
}

TEST(SpringTest, RegimesReachTheTarget) {
    struct Case {
        Spring spring;
        bool overshoots;
    };
    // The damping fraction picks the regime: below 1 the spring passes its target, at 1 it is
    // critically damped, and above 1 it creeps up without crossing.
    const Case cases[] = {
        {CorvaneMotion::popSpring, true},
        {CorvaneMotion::toggleSpringCurve, true},
        {Spring{0.5, 1.0}, false},
        {Spring{0.5, 2.0}, false},
    };
    for (const Case& c : cases) {
        const Spring& s = c.spring;
        EXPECT_EQ(s.value(0), 0);
        EXPECT_EQ(s.velocity(0), 0);
        const double settle = s.settlingDuration();
        // The upper bound also keeps the sampling loop below finite, since that loop runs to twice
        // the settling time.
        EXPECT_GT(settle, 0);
        EXPECT_LT(settle, 10);
        double peak = 0;
        // Sampling continues to twice the settling time so that a spring which swings back out of
        // the 0.001 band after settling is caught.
        for (double t = 0; t < settle * 2; t += 1.0 / 240) {
            const double v = s.value(t);
            peak = std::max(peak, v);
            if (t >= settle)
                EXPECT_NEAR(v, 1, 0.001) << s.response << " " << s.dampingFraction << " t " << t;
        }
        // The threshold sits a little above 1 so that rounding in a spring that only approaches
        // its target does not count as an overshoot.
        EXPECT_EQ(peak > 1.0005, c.overshoots) << s.dampingFraction;
        // The velocity is the derivative of the value.
        const double t = settle / 4;
        const double h = 1e-6;
        // A quarter of the settling time falls while the spring is still moving, where a wrong
        // velocity shows. The central difference has an error of order h squared, well inside the
        // 1e-3 tolerance.
        EXPECT_NEAR(s.velocity(t), (s.value(t + h) - s.value(t - h)) / (2 * h), 1e-3);
    }
    // A lower damping fraction overshoots more.
    const auto peakOf = [](Spring s) {
        double peak = 0;
        for (double t = 0; t < 2; t += 1.0 / 480)
            peak = std::max(peak, s.value(t));
        return peak;
    };
    EXPECT_GT(peakOf({0.5, 0.6}), peakOf({0.5, 0.82}));
    // Degenerate springs: no response is a jump, no damping never settles.
    EXPECT_EQ((Spring{0, 0.8}).value(0.01), 1);
    // Code that loops or waits until a spring settles must handle this infinity, or it will not
    // end.
    EXPECT_TRUE(std::isinf((Spring{0.5, 0}).settlingDuration()));
}

TEST(MotionTimingTest, DelaysCurvesAndSprings) {
    // The arguments after the curve are duration, then delay. At 0.175 s the curve has run for
    // 0.075 of 0.15 s, so its progress is 0.5, and the whole timing ends at 0.1 + 0.15 = 0.25 s.
    const MotionTiming fade = MotionTiming::curve(CorvaneMotion::easeOut, 0.15, 0.1);
    EXPECT_EQ(fade.progress(0.05), 0);
    EXPECT_NEAR(fade.progress(0.175), CorvaneMotion::easeOut.value(0.5), 1e-12);
    EXPECT_EQ(fade.progress(0.25), 1);
    EXPECT_DOUBLE_EQ(fade.totalDuration(), 0.25);

    const MotionTiming pop = CorvaneMotion::popIn(2, false);
    EXPECT_EQ(pop.delay(), 0.18);
    EXPECT_EQ(pop.progress(0.18), 0);
    EXPECT_TRUE(pop.isFinished(pop.totalDuration()));
    // Progress is exactly 1 at the total duration, so the last frame lands on the target with no
    // remainder.
    EXPECT_EQ(pop.progress(pop.totalDuration()), 1);

    // Reduced motion drops the stagger as well as the pop: index 2 no longer waits 0.18 s.
    const MotionTiming reduced = CorvaneMotion::popIn(2, true);
    EXPECT_EQ(reduced.delay(), 0);
    EXPECT_DOUBLE_EQ(reduced.totalDuration(), CorvaneMotion::reducedEntrance);

    EXPECT_EQ(MotionTiming::instant().progress(0), 1);
    EXPECT_TRUE(MotionTiming::instant().isFinished(0));
}

TEST(MotionTimingTest, AnimatedValueReadsItsTargetAtRest) {
    AnimatedValue value(0);
    EXPECT_EQ(value.value(100), 0);
    value.animateTo(10, 100, MotionTiming::curve(CorvaneMotion::linear, 1));
    EXPECT_TRUE(value.isAnimating(100.5));
    EXPECT_DOUBLE_EQ(value.value(100.5), 5);
    // Retargeting starts from where the value is now.
    value.animateTo(0, 100.5, MotionTiming::curve(CorvaneMotion::linear, 1));
    // The second move starts at 5 and takes its full second again, so it is at 2.5 by 101 and ends
    // at 101.5. Without taking over the current value it would jump at the moment of retargeting.
    EXPECT_DOUBLE_EQ(value.value(100.5), 5);
    EXPECT_DOUBLE_EQ(value.value(101), 2.5);
    EXPECT_EQ(value.value(102), 0);
    EXPECT_FALSE(value.isAnimating(102));
    value.setImmediately(3);
    // Once set immediately, the value holds at any time asked for, even one earlier than the
    // previous animation.
    EXPECT_EQ(value.value(0), 3);
    EXPECT_EQ(value.target(), 3);
}

TEST(AnimationClockTest, LiveClockCountsFrom2001AndManualClockMovesWhenTold) {
    const double expected = double(QDateTime::currentMSecsSinceEpoch() -
                                   QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()) /
                            1000.0;
    // The one second of slack covers the time that passes between the two clock readings.
    EXPECT_NEAR(LiveAnimationClock().now(), expected, 1.0);

    ManualAnimationClock clock(1.5);
    EXPECT_EQ(clock.now(), 1.5);
    clock.advance(0.25);
    EXPECT_EQ(clock.now(), 1.75);
    clock.set(10);
    EXPECT_EQ(clock.now(), 10);
}

TEST(ThemeEnvironmentTest, DefaultsAndEquality) {
    const ThemeEnvironment environment;
    EXPECT_EQ(environment.palette, CorvanePalette::graphite());
    EXPECT_FALSE(environment.reducesMotion);
    EXPECT_FALSE(environment.usesStaticBackdrop);
    EXPECT_EQ(environment.maxGlassHeight, 720);
    EXPECT_TRUE(environment.animates());

    ThemeEnvironment a;
    a.palette = CorvanePalette::givre();
    ThemeEnvironment b = a;
    b.palette = CorvanePalette(CorvanePalette::givre());
    // The palettes are separate objects, so this passes because their contents are compared, not
    // their addresses.
    EXPECT_EQ(a, b); // an equal palette is no change

    auto clock = std::make_shared<ManualAnimationClock>(3);
    b.clock = clock;
    // Apart from the clock the two are still equal, so a different clock is enough to make
    // environments differ.
    EXPECT_NE(a, b);
    EXPECT_EQ(b.now(), 3);
    b.usesStaticBackdrop = true;
    // A static backdrop stops animation on its own, although reducesMotion is still false here.
    EXPECT_FALSE(b.animates());
}

TEST(ThemeEnvironmentTest, ReduceMotionSources) {
    // The variable may be inherited from the shell, and it forces reduced motion by itself, which
    // would break the first expectation.
    qunsetenv("CORVANE_REDUCE_MOTION");
    EXPECT_FALSE(resolveReducesMotion(false, false));
    EXPECT_TRUE(resolveReducesMotion(true, false));
    EXPECT_TRUE(resolveReducesMotion(false, true));
    qputenv("CORVANE_REDUCE_MOTION", "1");
    EXPECT_TRUE(resolveReducesMotion(false, false));
    // The environment belongs to the whole process, so a value left set would reach tests that run
    // later.
    qunsetenv("CORVANE_REDUCE_MOTION");
}

} // namespace
} // namespace corvane
