#include "orb/OrbGenerators.h"

#include "orb/OrbMath.h"
#include "orb/OrbPresets.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace corvane::orb {
namespace {

TEST(OrbGeneratorsTest, DotCountsPerStateAndSize) {
    struct Case {
        OrbState state;
        OrbSize size;
        std::size_t minDots;
        std::size_t maxDots;
    };
    const Case cases[] = {
        {OrbState::working, OrbSize::px64, 12 * 43, 12 * 43},
        {OrbState::working, OrbSize::px20, 3 * 13, 3 * 13},
        {OrbState::searching, OrbSize::px64, 204, 204},
        {OrbState::searching, OrbSize::px20, 54, 54},
        {OrbState::solving, OrbSize::px64, 138, 138},
        {OrbState::solving, OrbSize::px20, 30, 30},
        {OrbState::listening, OrbSize::px64, 134, 134},
        {OrbState::listening, OrbSize::px20, 42, 42},
        {OrbState::connecting, OrbSize::px64, 41, 41 + 7}, // nodes, then signals whose ends differ
        {OrbState::connecting, OrbSize::px20, 8, 8 + 1},
        {OrbState::weaving, OrbSize::px64, 75 + 3 * 26, 75 + 3 * 26},
        {OrbState::weaving, OrbSize::px20, 17 + 3 * 6, 17 + 3 * 6},
        {OrbState::composing, OrbSize::px64, 38 + 12 * 44, 38 + 12 * 44},
        {OrbState::composing, OrbSize::px20, 8 + 10 * 20, 8 + 10 * 20},
        {OrbState::breathing, OrbSize::px64, 11 * 44, 11 * 44},
        {OrbState::breathing, OrbSize::px20, 8 * 15, 8 * 15},
        {OrbState::shaping, OrbSize::px64, 24, 24},
        {OrbState::shaping, OrbSize::px20, 18, 18},
    };
    for (const Case& c : cases) {
        for (const double t : {0.0, 1.2, 7.77}) {
            const OrbFrame frame = orbFrame(c.state, c.size, t);
            EXPECT_GE(frame.dots.size(), c.minDots)
                << rawValue(c.state).toStdString() << " " << rawValue(c.size);
            EXPECT_LE(frame.dots.size(), c.maxDots)
                << rawValue(c.state).toStdString() << " " << rawValue(c.size);
            // Everything lands on (or just around) the canvas, ordered far to near.
            const double n = rawValue(c.size);
            for (const Dot& d : frame.dots) {
                EXPECT_GT(d.x, -0.1 * n);
                EXPECT_LT(d.x, 1.1 * n);
                EXPECT_GT(d.y, -0.1 * n);
                EXPECT_LT(d.y, 1.1 * n);
            }
            EXPECT_TRUE(std::is_sorted(frame.dots.begin(), frame.dots.end(),
                                       [](const Dot& a, const Dot& b) { return a.z < b.z; }));
        }
    }
    // Only the web draws lines.
    EXPECT_FALSE(orbFrame(OrbState::connecting, OrbSize::px64, 1.2).lines.empty());
    EXPECT_TRUE(orbFrame(OrbState::working, OrbSize::px64, 1.2).lines.empty());
}

TEST(OrbGeneratorsTest, PoleRingsHoldOneDot) {
    // Two latitude steps: bottom pole, equator, top pole.
    const OrbOptions opts{{"rings", 2}, {"lonDensity", 10}};
    EXPECT_EQ(frameWave(64, 0, opts).dots.size(), 1u + 10 + 1);
    // Zero rings draw nothing rather than a latitude of 0/0.
    EXPECT_TRUE(frameWave(64, 0, {{"rings", 0}}).dots.empty());
    EXPECT_TRUE(frameGlobe(64, 0, {{"latRings", 0}}).dots.empty());
}

TEST(OrbGeneratorsTest, SameInputsSameFrame) {
    for (OrbState state : allCases<OrbState>())
        EXPECT_EQ(orbFrame(state, OrbSize::px64, 3.3), orbFrame(state, OrbSize::px64, 3.3))
            << rawValue(state).toStdString();
    EXPECT_NE(orbFrame(OrbState::working, OrbSize::px64, 3.3),
              orbFrame(OrbState::working, OrbSize::px64, 3.4));
}

TEST(OrbGeneratorsTest, GlobeBandLightsOnlyTheNearSide) {
    OrbOptions opts = resolvePreset(OrbState::searching, OrbSize::px64).opts;
    bool sawDim = false;
    bool sawLit = false;
    for (double t = 0; t < 6; t += 0.5) {
        for (const Dot& d : frameGlobe(64, t, opts).dots) {
            if (d.z <= 0)
                EXPECT_DOUBLE_EQ(d.a, 0.45); // the far side never gains opacity
            sawDim |= d.a == 0.45;
            sawLit |= d.a > 0.9;
        }
    }
    EXPECT_TRUE(sawDim);
    EXPECT_TRUE(sawLit);
    // Without dimBase every dot is opaque; the band changes only radii.
    opts.erase("dimBase");
    for (const Dot& d : frameGlobe(64, 2.0, opts).dots)
        EXPECT_EQ(d.a, 1);
}

TEST(OrbGeneratorsTest, CubeTimelineAndPeriod) {
    const int n = 14;
    const double period = cubePause + 2 * n * cubeMoveDuration; // 12.96 s
    EXPECT_NEAR(period, 12.96, 1e-12);
    struct Case {
        double t;
        int active;
        int applied; // moves fully applied
    };
    const Case cases[] = {
        {0, 0, 0},                         // progress 0 on move 0: nothing turns yet
        {0.42 * 3 + 0.21, 3, 3},           // scrambling move 3
        {5.88 + 0.1, 13, 13},              // first solve step undoes the last move
        {11.76 - 0.01, 0, 0},              // last solve step
        {11.76, -1, 0},                    // rest
        {12.9, -1, 0},                     // rest
        {period + 0.42 * 3 + 0.21, 3, 3},  // next cycle
        {-period + 0.42 * 3 + 0.21, 3, 3}, // a negative time wraps into the cycle
    };
    for (const Case& c : cases) {
        const SolveCycle cycle = solveCycle(c.t, n, cubeMoveDuration, cubePause);
        EXPECT_EQ(cycle.active, c.active) << c.t;
        EXPECT_EQ(std::count(cycle.progress.begin(), cycle.progress.end(), 1.0), c.applied) << c.t;
    }
    // At t = 0 and during the rest no dot is active, so no radius carries rActive.
    const OrbOptions opts = resolvePreset(OrbState::solving, OrbSize::px64).opts;
    EXPECT_EQ(frameCube(64, 0, opts), frameCube(64, 0, opts));
    const SolveCycle atZero = solveCycle(0, n, cubeMoveDuration, cubePause);
    EXPECT_EQ(atZero.progress[0], 0);
    // Just below the period's end rounding must not step past the last move.
    const SolveCycle edge = solveCycle(std::nextafter(2 * n * cubeMoveDuration, 0.0), n, cubeMoveDuration, 0);
    EXPECT_EQ(edge.active, 0);
    // The timeline repeats with its period.
    for (const double t : {0.3, 4.4, 9.1}) {
        const SolveCycle a = solveCycle(t, n, cubeMoveDuration, cubePause);
        const SolveCycle b = solveCycle(t + 3 * period, n, cubeMoveDuration, cubePause);
        EXPECT_EQ(a.active, b.active) << t;
        for (std::size_t k = 0; k < a.progress.size(); ++k)
            EXPECT_NEAR(a.progress[k], b.progress[k], 1e-9) << t;
    }
    // Dots of the turning layer are larger and darker than any resting dot can be.
    const OrbFrame turning = frameCube(64, 0.42 * 3 + 0.21, opts);
    const double restingMin = 0.62 - 0.54;
    EXPECT_TRUE(std::any_of(turning.dots.begin(), turning.dots.end(),
                            [&](const Dot& d) { return d.white < restingMin - 1e-9; }));
    const OrbFrame resting = frameCube(64, 12, opts);
    EXPECT_TRUE(std::none_of(resting.dots.begin(), resting.dots.end(),
                             [&](const Dot& d) { return d.white < restingMin - 1e-9; }));
}

TEST(OrbGeneratorsTest, CubeMovesAndLayers) {
    const auto moves = makeCubeMoves(14);
    ASSERT_EQ(moves.size(), 14u);
    for (const CubeMove& m : moves) {
        EXPECT_GE(m.axis, 0);
        EXPECT_LE(m.axis, 2);
        EXPECT_DOUBLE_EQ(m.hi - m.lo, 0.5);
        EXPECT_GE(m.lo, -1);
        EXPECT_LE(m.hi, 1);
        EXPECT_DOUBLE_EQ(std::fabs(m.ang), M_PI / 2);
    }
}

TEST(OrbGeneratorsTest, MorphCycleAndOutlines) {
    struct Case {
        double t;
        int shape;
        double blend;
    };
    const Case cases[] = {
        {0, 0, 0},   {1.4, 0, 0},           {2.3 + 0.5, 1, 0},      {4.6 + 1.85, 2, 0.5},
        {6.9, 0, 0}, {6.9 + 2.3 + 1, 1, 0}, {-0.5, 2, 304.0 / 729}, // 6.4 s into the cycle
    };
    for (const Case& c : cases) {
        const MorphTiming m = morphTiming(c.t);
        EXPECT_EQ(m.shape, c.shape) << c.t;
        EXPECT_NEAR(m.blend, c.blend, 1e-9) << c.t;
    }
    // Rounding just below the period's end stays on the last shape.
    double justBelow = morphStep * morphShapes;
    for (int i = 0; i < 4; ++i) {
        justBelow = std::nextafter(justBelow, 0.0);
        EXPECT_EQ(morphTiming(justBelow).shape, 2) << i;
    }

    EXPECT_NEAR(morphTriangle().total, 1.4474709297958261, 1e-15);
    EXPECT_NEAR(morphSquare().total, 1.6, 1e-15);
    // An exact side length gives that side's end vertex.
    const auto corner = morphSquare().point(0.2 / 1.6);
    EXPECT_NEAR(corner.first, 0.2, 1e-12);
    EXPECT_NEAR(corner.second, -0.2, 1e-12);
    EXPECT_EQ(PolyPath({}).point(0.5), (std::pair<double, double>{0, 0}));

    // Holding the square, the first dot is the middle of its top side; the triangle starts at its apex.
    const OrbOptions opts{{"iconD", 1}, {"rMin", 0.25}};
    const OrbFrame square = frameMorph(64, 4.6, opts);
    const double breathing = 1 + 0.02 * std::sin(0);
    EXPECT_NEAR(square.dots[0].x, 32, 1e-9);
    EXPECT_NEAR(square.dots[0].y, 32 - 64 * breathing * 0.2, 1e-9);
    const OrbFrame triangle = frameMorph(64, 2.3, opts);
    EXPECT_NEAR(triangle.dots[0].y, 32 - 64 * 0.26, 1e-9);
    EXPECT_EQ(triangle.dots.size(), 34u);
    // Few dots and tiny radii are raised.
    const OrbFrame sparse = frameMorph(64, 0, {{"iconD", 0.1}, {"rDot", 0.001}});
    EXPECT_EQ(sparse.dots.size(), 6u);
    EXPECT_NEAR(sparse.dots[0].r, 0.35, 1e-12);
    EXPECT_NEAR(frameMorph(64, 0, {}).dots[0].r, 64 * 1.35 * 0.021, 1e-12);
    // The morph repeats every 6.9 s.
    const OrbFrame a = frameMorph(64, 1.0, opts);
    const OrbFrame b = frameMorph(64, 1.0 + 6.9 * 3, opts);
    ASSERT_EQ(a.dots.size(), b.dots.size());
    for (std::size_t i = 0; i < a.dots.size(); ++i)
        EXPECT_NEAR(a.dots[i].x, b.dots[i].x, 1e-9);
}

TEST(OrbGeneratorsTest, RibbonAgainstRing) {
    const double c = 32;
    const double Rs = 0.78 * c;
    const auto distance = [c](const Dot& d) {
        return std::sqrt((d.x - c) * (d.x - c) + (d.y - c) * (d.y - c) + d.z * d.z);
    };
    OrbOptions ring = baseProfile(OrbMode::ring);
    ring["spin"] = 0;
    // The face-on ring: no shell, and its radius breathes around Rs / (1 + 0.85 × 0.23).
    const OrbFrame face = frameRibbon(64, 1.0, ring);
    EXPECT_EQ(face.dots.size(), 5u * 88);
    const double Rb = Rs / (1 + 0.85 * 0.23);
    double smallest = 1e9;
    double largest = 0;
    for (const Dot& d : face.dots) {
        smallest = std::min(smallest, distance(d));
        largest = std::max(largest, distance(d));
    }
    EXPECT_GE(smallest, Rb * (1 - 0.23) - 1e-9);
    EXPECT_LE(largest, Rb * (1 + 0.23) + 1e-9);
    EXPECT_GT(largest - smallest, 1); // it breathes
    // The tilted ribbon keeps every dot on the sphere of radius Rs, with a shell unless ghostN is 0.
    OrbOptions ribbon = ring;
    ribbon.erase("faceOn");
    ribbon["ghostN"] = 10;
    const OrbFrame band = frameRibbon(64, 1.0, ribbon);
    EXPECT_EQ(band.dots.size(), 10u + 5 * 88);
    for (const Dot& d : band.dots)
        EXPECT_NEAR(distance(d), Rs, 1e-9);
    // Lanes: below 1.5 one lane, exactly two lanes two.
    OrbOptions lanes = ribbon;
    lanes["ghostN"] = 0;
    lanes["lanes"] = 1.4;
    EXPECT_EQ(frameRibbon(64, 0, lanes).dots.size(), 88u);
    lanes["lanes"] = 2;
    EXPECT_EQ(frameRibbon(64, 0, lanes).dots.size(), 2u * 88);
}

TEST(OrbGeneratorsTest, WebLinksOnlyCloseNodes) {
    const OrbOptions opts{{"nodeN", 1}};
    const OrbFrame lone = frameWeb(64, 3, opts);
    EXPECT_EQ(lone.dots.size(), 1u); // one node, and no signal can have two ends
    EXPECT_TRUE(lone.lines.empty());
    const OrbFrame web = frameWeb(64, 3, {{"thr", 0}});
    EXPECT_TRUE(web.lines.empty());
    for (const Line& l : frameWeb(64, 3, {}).lines) {
        EXPECT_GE(l.a, 0.02);
        EXPECT_DOUBLE_EQ(l.w, std::max(radiusScale(64, 0.6) * 0.8, 0.6));
    }
}

TEST(OrbGeneratorsTest, OrbitTracingAndParticles) {
    const OrbFrame frame = frameOrbits(64, 0, {{"orbitN", 1}, {"ghostN", 8}, {"particles", 2}});
    ASSERT_EQ(frame.dots.size(), 10u);
    for (const Dot& d : frame.dots) {
        if (d.white == 0.72)
            EXPECT_TRUE(d.a >= 0.2 - 1e-12 && d.a <= 0.5 + 1e-12); // tracing dots: 0.4·ghostA to ghostA
        else
            EXPECT_TRUE(d.a == 1 && d.white <= 0.3 && d.white >= 0.08 - 1e-12);
    }
}

TEST(OrbGeneratorsTest, BraidEndsFade) {
    for (const Dot& d : frameBraid(64, 0, {{"ghostN", 0}, {"strandN", 52}}).dots)
        EXPECT_GE(d.a, 0.4 * 0.45 - 1e-12);
}

} // namespace
} // namespace corvane::orb
