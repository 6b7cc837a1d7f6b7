/*
 * Checks the functions that drive the replacement animation: whether a scene may be drawn, how
 * much room goes around it, and the tint and ghost values at a given number of seconds. The tests
 * pass literal scenes and times, so they need no widget or clock and share no state.
 */
#include "panel/ReplacementTimeline.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::ReplacementTimeline;

namespace {
ReplacementScene arrivals(const QList<QRectF>& rects) {
    ReplacementScene scene;
    scene.arrivals = rects;
    return scene;
}
} // namespace

TEST(ReplacementTimeline, DrawableLimits) {
    struct Row {
        const char* name;
        ReplacementScene scene;
        bool drawable;
    };
    // Both rects pass the size limits on their own; together they span x from 0 to 6100, so the
    // bounds are what refuses this scene.
    ReplacementScene farApart;
    farApart.ghosts = {{QStringLiteral("old"), QRectF(0, 0, 100, 20), false}};
    farApart.arrivals = {QRectF(6000, 0, 100, 20)};
    const Row rows[] = {
        {"empty", ReplacementScene{}, false},
        {"3.9 high", arrivals({QRectF(0, 0, 50, 3.9)}), false},
        {"4 high", arrivals({QRectF(0, 0, 50, 4)}), true},
        {"200 high", arrivals({QRectF(0, 0, 50, 200)}), true},
        {"200.5 high", arrivals({QRectF(0, 0, 50, 200.5)}), false},
        {"2000 wide", arrivals({QRectF(0, 0, 2000, 20)}), true},
        {"2000.5 wide", arrivals({QRectF(0, 0, 2000.5, 20)}), false},
        {"negative size counts by magnitude", arrivals({QRectF(100, 100, -50, -20)}), true},
        {"NaN height", arrivals({QRectF(0, 0, 50, std::nan(""))}), false},
        {"bounds wider than 6000", farApart, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isDrawable(row.scene), row.drawable) << row.name;
}

// 17.2 rounds up to 18, and 18 + 8 = 26; a whole 17 is not rounded further and gives 25.
TEST(ReplacementTimeline, MarginIsTheTallestRoundedUpPlusEight) {
    EXPECT_EQ(margin(arrivals({QRectF(0, 0, 10, 12), QRectF(0, 0, 10, 17.2)})), 26);
    EXPECT_EQ(margin(arrivals({QRectF(0, 0, 10, 17)})), 25);
    EXPECT_EQ(margin(ReplacementScene{}), 8);
}

TEST(ReplacementTimeline, TintAtItsCheckPoints) {
    struct Row {
        double t, opacity, tolerance;
    };
    for (const Row& row :
         {Row{0, 0, 0}, Row{0.5, 0, 0}, Row{0.8, 0.5, 0.01}, Row{1.1, 1, 1e-9}, Row{1.5, 1, 0}, Row{2, 1, 0},
          Row{2.18, 1, 1e-9}, Row{2.54, 0.5, 0.01}, Row{2.9, 0, 0}, Row{5, 0, 0}, Row{std::nan(""), 0, 0}})
        EXPECT_NEAR(tintOpacity(row.t), row.opacity, row.tolerance) << row.t;
}

TEST(ReplacementTimeline, GhostsFadeRiseAndBlur) {
    EXPECT_EQ(ghost(0, false), (GhostState{1, 0, 0}));
    // Half a second in: a replaced word has risen 0.55 of its height (11 for a ghost 20 high), a deleted one
    // has not moved; both are gone from 0.38 s on.
    const GhostState replaced = ghost(0.5, false);
    EXPECT_DOUBLE_EQ(replaced.rise * 20, 11);
    EXPECT_EQ(replaced.opacity, 0);
    EXPECT_EQ(replaced.blur, 3);
    const GhostState deleted = ghost(0.5, true);
    EXPECT_EQ(deleted.rise, 0);
    EXPECT_EQ(deleted.blur, 2);
    // Midway the fade follows the "ease" curve: at x = 0.5 it gives about 0.8024.
    EXPECT_NEAR(ghost(0.19, true).opacity, 1 - 0.8024, 0.001);
    EXPECT_GT(ghost(0.1, false).rise, 0);
    EXPECT_LT(ghost(0.1, false).rise, 0.55);
}
