#include "orb/OrbMath.h"

#include <cmath>
#include <gtest/gtest.h>

namespace corvane::orb {
namespace {

TEST(OrbMathTest, HashNoiseAndSphere) {
    EXPECT_EQ(hashD(0, 0), 0);
    for (int i = 0; i < 50; ++i) {
        const double h = hashD(i, 1.7);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 1);
    }
    // Noise equals the hash at lattice points and is continuous across cell borders.
    EXPECT_EQ(vnoise(3, 5), hashD(3, 5));
    EXPECT_NEAR(vnoise(2 - 1e-9, 0.4), vnoise(2 + 1e-9, 0.4), 1e-6);
    EXPECT_NEAR(vnoise(0.7, 4 - 1e-9), vnoise(0.7, 4 + 1e-9), 1e-6);
    const auto d = fibDir(0, 1);
    EXPECT_NEAR(d[0], 1, 1e-15);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], 0);
    for (int i = 0; i < 30; ++i) {
        const auto p = fibDir(i, 30);
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1, 1e-12);
    }
    EXPECT_GT(fibDir(0, 30)[1], fibDir(29, 30)[1]); // top pole first
    EXPECT_NEAR(angleDelta(3 * M_PI / 2, 0), -M_PI / 2, 1e-12);
    EXPECT_NEAR(radiusScale(300, 0.6), 1, 1e-15);
}

TEST(OrbMathTest, CountsRoundAwayFromZeroAndStayBounded) {
    EXPECT_EQ(roundCount(2.5), 3);
    EXPECT_EQ(roundCount(1.129), 1);
    EXPECT_EQ(truncCount(9.99), 9);
    EXPECT_EQ(truncCount(-3), 0);
    EXPECT_EQ(truncCount(NAN), 0);
    EXPECT_EQ(truncCount(INFINITY), 0);
    EXPECT_EQ(roundCount(1e12), 100000);
}

TEST(OrbMathTest, FinalizeFrameDropsFaintMarksAndOrdersDots) {
    const std::vector<Dot> dots{
        {1, 0, 0.5, 1, 0, 0.02},   // kept: exactly the threshold
        {2, 0, 0.1, 1, 0, 0.0199}, // dropped
        {3, 0, 0.1, 0.1, 0, 1},    // radius raised to rMin
        {4, 0, -1, NAN, 0, 1},     // radius not a number becomes rMin
        {5, 0, 0.1, 1, 0, NAN},    // opacity not a number: dropped
        {6, 0, 0.1, 2, 0, 1},      // same depth as dot 3: stays after it
        {7, 0, NAN, 2, 0, 1},      // depth not a number: farthest
    };
    const std::vector<Line> lines{
        {0, 0, 1, 1, 0, 0.5, 0.1},
        {1, 1, 2, 2, 0, 0.01, 1},   // the second is too faint
        {2, 2, 3, 3, 0, NAN, 1},    // not a number: dropped like a faint one
        {3, 3, 4, 4, 0, 0.02, 0.2}, // kept, width not raised
    };
    const OrbFrame frame = finalizeFrame(dots, lines, 0.3);
    std::vector<double> order;
    for (const Dot& d : frame.dots)
        order.push_back(d.x);
    EXPECT_EQ(order, (std::vector<double>{7, 4, 3, 6, 1}));
    EXPECT_EQ(frame.dots[1].r, 0.3);
    EXPECT_EQ(frame.dots[2].r, 0.3);
    ASSERT_EQ(frame.lines.size(), 2u);
    EXPECT_EQ(frame.lines[0].x1, 0);
    EXPECT_EQ(frame.lines[1].x1, 3);
    EXPECT_EQ(frame.lines[1].w, 0.2);
    EXPECT_TRUE(finalizeFrame({}, {}, 0.3).dots.empty());
}

TEST(OrbMathTest, ProjectionTurnsThenTilts) {
    // No yaw or tilt: screen x follows X, screen y is flipped, depth is Z.
    const Projection flat(0, 0, 10, 32);
    const auto p = flat(1, 1, 0.5);
    EXPECT_DOUBLE_EQ(p.x, 42);
    EXPECT_DOUBLE_EQ(p.y, 22);
    EXPECT_DOUBLE_EQ(p.depth, 0.5);
    // A positive tilt brings the top of the model towards the viewer.
    const Projection tilted(0, 0.3, 1, 0);
    EXPECT_GT(tilted(0, 1, 0).depth, 0);
    // A quarter yaw turns +Z to +X.
    const Projection turned(M_PI / 2, 0, 1, 0);
    EXPECT_NEAR(turned(0, 0, 1).x, 1, 1e-12);
}

} // namespace
} // namespace corvane::orb
