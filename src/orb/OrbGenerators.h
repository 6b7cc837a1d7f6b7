#pragma once

#include "orb/OrbFrame.h"

#include <utility>
#include <vector>

namespace corvane::orb {

// The frame generators: each turns (nominal size, time in seconds, resolved options) into a frame. The
// caller applies the preset's speed to the time; a generator is not told its mode. Pure and lock-free.
OrbFrame frameOrbits(double size, double t, const OrbOptions& opts); // orbits at hashed tilts
OrbFrame frameGlobe(double size, double t, const OrbOptions& opts);  // a dotted globe swept by a band
OrbFrame frameCube(double size, double t,
                   const OrbOptions& opts); // a dotted sphere turning like a puzzle cube
OrbFrame frameWave(double size, double t, const OrbOptions& opts);  // latitude rings in travelling waves
OrbFrame frameWeb(double size, double t, const OrbOptions& opts);   // drifting nodes, links and signals
OrbFrame frameBraid(double size, double t, const OrbOptions& opts); // three helical strands in a shell
OrbFrame frameRibbon(double size, double t,
                     const OrbOptions& opts); // a weaving band, or (faceOn) a breathing ring
OrbFrame frameMorph(double size, double t,
                    const OrbOptions& opts); // circle, triangle, square outlines in turn

// One layer turn of the cube: the slab lo ≤ v < hi along `axis` (0 X, 1 Y, 2 Z) turns by `ang` (±π/2).
struct CubeMove {
    int axis = 0;
    double lo = 0;
    double hi = 0;
    double ang = 0;
};
std::vector<CubeMove> makeCubeMoves(int n);

// The scramble-and-solve timeline at one instant: n moves applied one by one, then undone in reverse,
// then a rest; the cycle lasts pause + 2 n moveDur. `active` is the move in motion, −1 at rest.
struct SolveCycle {
    std::vector<double> progress;
    int active = -1;
};
SolveCycle solveCycle(double t, int n, double moveDur, double pause);
constexpr double cubeMoveDuration = 0.42;
constexpr double cubePause = 1.2;

// A closed polygon in size fractions, centred on 0, y down; side i runs from vertex i to i + 1 and the
// last side closes back to vertex 0.
struct PolyPath {
    std::vector<std::pair<double, double>> verts;
    std::vector<double> segLengths;
    double total = 0;

    explicit PolyPath(std::vector<std::pair<double, double>> vertices);
    // The point at the fraction u of the perimeter (the origin for a path without sides).
    std::pair<double, double> point(double u) const;
};
const PolyPath& morphTriangle();
const PolyPath& morphSquare();
constexpr double morphCircleRadius = 0.24;
constexpr double morphStep = 2.3; // each outline holds 1.4 s, then eases into the next over 0.9 s
constexpr int morphShapes = 3;    // circle, triangle, square

// Which outline the morph shows at t and how far it has blended into the next; negative times wrap.
struct MorphTiming {
    int shape = 0;    // 0 circle, 1 triangle, 2 square
    double local = 0; // seconds into this shape's step
    double blend = 0; // 0 while holding, easing to 1 at the step's end
};
MorphTiming morphTiming(double t);

} // namespace corvane::orb
