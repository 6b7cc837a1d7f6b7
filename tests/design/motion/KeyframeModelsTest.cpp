/*
 * Checks two keyframe models by passing the time in directly, so no clock or event loop is
 * involved. The status cycle maps a word index, a word count and a time in seconds straight to an
 * appearance. The onboarding flow takes two steps: phase turns time into a fraction of a pair's
 * cycle, and frame turns that fraction into position, scale, opacity and blur. The steps are
 * tested apart, so a failure shows which one moved.
 */
#include "design/OnboardingWordFlow.h"
#include "design/StatusCycle.h"

#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using Appearance = StatusCycle::Appearance;

void expectNear(const Appearance& actual, const Appearance& expected, const char* what) {
    EXPECT_NEAR(actual.opacity, expected.opacity, 1e-9) << what;
    EXPECT_NEAR(actual.offsetY, expected.offsetY, 1e-9) << what;
    EXPECT_NEAR(actual.blur, expected.blur, 1e-9) << what;
}

TEST(StatusCycleTest, AppearanceAtTheBoundariesOfATurn) {
    struct Case {
        const char* what;
        int index;
        int count;
        double t;
        Appearance expected;
    };
    // Words start 0.9 s apart, so three words repeat after 2.7 s. An entrance lasts 0.216 s: at
    // 0.108 s it is half done, giving opacity 0.5, offset 7 / 2 = 3.5 and blur 3 / 2 = 1.5.
    // Negative time wraps into the cycle: -2.592 + 2.7 = 0.108.
    const Case cases[] = {
        {"lone word", 0, 1, 0.4, {1, 0, 0}},
        {"no words", 0, 0, 7.3, {1, 0, 0}},
        {"entrance start", 0, 3, 0, {0, 7, 3}},
        {"mid entrance", 0, 3, 0.108, {0.5, 3.5, 1.5}},
        {"entrance end", 0, 3, 0.216, {1, 0, 0}},
        {"hold", 0, 3, 0.5, {1, 0, 0}},
        {"exit start", 0, 3, 0.702, {1, 0, 0}},
        {"mid exit", 0, 3, 0.81, {0.5, -3.5, 1.5}},
        {"exit end", 0, 3, 0.918, StatusCycle::gone},
        {"after its turn", 0, 3, 2.0, StatusCycle::gone},
        {"next turn", 0, 3, 2.7, {0, 7, 3}},
        {"previous cycle", 1, 3, 0, StatusCycle::gone},
        {"second word starts", 1, 3, 0.9, {0, 7, 3}},
        {"negative time wraps", 0, 3, -2.7, {0, 7, 3}},
        {"negative time mid entrance", 0, 3, -2.592, {0.5, 3.5, 1.5}},
    };
    for (const Case& c : cases)
        expectNear(StatusCycle::appearance(c.index, c.count, c.t), c.expected, c.what);
}

TEST(StatusCycleTest, ExitOverlapsTheNextEntrance) {
    // Between 0.9 and 0.918 both word 0 (leaving) and word 1 (arriving) are partly visible.
    const double t = 0.91;
    EXPECT_GT(StatusCycle::appearance(0, 3, t).opacity, 0);
    EXPECT_GT(StatusCycle::appearance(1, 3, t).opacity, 0);
    // Word 2 starts at 2 * 0.9 = 1.8 s, so it must still equal the gone state exactly, without a
    // tolerance.
    EXPECT_EQ(StatusCycle::appearance(2, 3, t), StatusCycle::gone);
}

using Frame = OnboardingWordFlow::Frame;
using Role = OnboardingWordFlow::Role;

void expectNear(const Frame& actual, const Frame& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.scale, expected.scale, 1e-9) << what;
    EXPECT_NEAR(actual.opacity, expected.opacity, 1e-9) << what;
    EXPECT_NEAR(actual.blur, expected.blur, 1e-9) << what;
}

TEST(OnboardingWordFlowTest, PhaseOfEachPair) {
    // These values fit a 5 s cycle in which pair i starts i * 5/6 s late: pair 3 starts at 2.5 s,
    // so at 5 s it is 2.5 / 5 = 0.5 through. Negative time holds at 0 here instead of wrapping.
    EXPECT_DOUBLE_EQ(OnboardingWordFlow::phase(7.5, 0), 0.5);
    EXPECT_EQ(OnboardingWordFlow::phase(2.5, 3), 0); // its start has not come yet
    EXPECT_DOUBLE_EQ(OnboardingWordFlow::phase(5, 3), 0.5);
    EXPECT_EQ(OnboardingWordFlow::phase(-4, 0), 0);
    EXPECT_EQ(OnboardingWordFlow::phase(1, 2), 0); // before the offset of 5/3 s
}

TEST(OnboardingWordFlowTest, FramesInterpolateBetweenKeys) {
    struct Case {
        const char* what;
        Role role;
        double phase;
        double lane;
        Frame expected;
    };
    // Between phase 0 and 0.36, x, y and scale follow one straight segment, so at 0.08 they are
    // 0.08 / 0.36 = 2/9 along: x is -330 + 210 * 2/9 = -850/3. The lane scales y, whose factor
    // falls from 1 to 0.5: 90 * (1 - 2/9 * 0.5) = 80.
    const Case cases[] = {
        {"incoming first key", Role::incoming, 0, 46, {-330, 46, 1, 0, 4}},
        {"incoming second key", Role::incoming, 0.08, 90, {-850.0 / 3, 80, 221.0 / 225, 1, 0}},
        {"incoming exact hit", Role::incoming, 0.36, 46, {-120, 23, 0.92, 1, 0}},
        {"incoming between keys", Role::incoming, 0.41, 46, {-60, 11.5, 0.585, 0.5, 4}},
        {"incoming inside the orb", Role::incoming, 0.8, 46, {0, 0, 0.25, 0, 8}},
        {"outgoing hidden", Role::outgoing, 0.3, 46, {0, 0, 0.25, 0, 8}},
        {"outgoing at 0.46", Role::outgoing, 0.46, 46, {0, 0, 0.25, 0, 8}},
        {"outgoing visible", Role::outgoing, 0.56, -78, {120, -39, 0.92, 1, 0}},
        {"outgoing last key", Role::outgoing, 1, 46, {340, 46, 1, 0, 4}},
        {"below 0 clamps", Role::outgoing, -0.5, 46, {0, 0, 0.25, 0, 8}},
        {"above 1 clamps", Role::outgoing, 1.5, 46, {340, 46, 1, 0, 4}},
    };
    for (const Case& c : cases)
        expectNear(OnboardingWordFlow::frame(c.role, c.phase, c.lane), c.expected, c.what);
}

TEST(OnboardingWordFlowTest, PairsAndTints) {
    // ASSERT ends the test on a wrong size, because the lines below index up to 4.
    ASSERT_EQ(OnboardingWordFlow::pairs.size(), 6u);
    EXPECT_EQ(OnboardingWordFlow::pairs[4].source, u"réunion");
    EXPECT_EQ(OnboardingWordFlow::pairs[3].tint, OnboardingWordFlow::Tint::pink);
    EXPECT_EQ(OnboardingWordFlow::pairs[0].lane, -78);
}

} // namespace
} // namespace corvane
