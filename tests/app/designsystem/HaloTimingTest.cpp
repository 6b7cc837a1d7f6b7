/*
 * Checks the halo's angle as plain arithmetic on numbers passed in, with no widget and no running
 * clock. The angle is the clock's remainder over the period scaled to 360 degrees, unless a flag
 * or the period stops the turn.
 */
#include "designsystem/HaloTiming.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Worked through: 803.25 modulo 7 leaves 5.25, three quarters of a turn, so 270 degrees; 2 of 8
// seconds gives 90.
TEST(HaloTimingTest, AngleFollowsTheClockOverThePeriod) {
    struct Case {
        double now;
        double period;
        double angle;
    } const cases[] = {
        {0.0, 8.0, 0.0},
        {2.0, 8.0, 90.0},
        {8.0, 8.0, 0.0},
        {803.25, 7.0, 270.0},
        {786'999'998.75, 7.0, 90.0}, // a real clock value keeps its precision
        {-2.0, 8.0, -90.0},          // the floating-point remainder keeps the sign
    };
    for (const auto& c : cases)
        EXPECT_NEAR(HaloTiming::angle(c.now, c.period, false, false), c.angle, 1e-6) << c.now;
}

TEST(HaloTimingTest, EitherFlagOrABadPeriodStandsStillAtFortyDegrees) {
    for (bool reduce : {false, true})
        for (bool still : {false, true}) {
            const bool turns = !reduce && !still;
            EXPECT_EQ(HaloTiming::turns(8.0, reduce, still), turns);
            // Turning, 3 of 8 seconds is 135 degrees, well apart from the still 40.
            EXPECT_DOUBLE_EQ(HaloTiming::angle(3.0, 8.0, reduce, still), turns ? 135.0 : 40.0);
        }
    EXPECT_DOUBLE_EQ(HaloTiming::angle(3.0, 0.0, false, false), 40.0);
    EXPECT_DOUBLE_EQ(HaloTiming::angle(3.0, -4.0, false, false), 40.0);
}

TEST(HaloTimingTest, PeriodComesFromTheRevolutionElseFromThePalette) {
    EXPECT_DOUBLE_EQ(HaloTiming::period(std::nullopt, true), 8.0);
    EXPECT_DOUBLE_EQ(HaloTiming::period(std::nullopt, false), 7.0);
    EXPECT_DOUBLE_EQ(HaloTiming::period(9.0, true), 9.0);
    EXPECT_DOUBLE_EQ(HaloTiming::period(9.0, false), 9.0);
}

} // namespace
} // namespace corvane
