#pragma once

#include "orb/OrbFrame.h"

#include <array>

namespace corvane::orb {

// The arithmetic every generator shares. All pure, in double precision, in the order written, so one
// (size, time, options) always gives the same frame.

// frac(sin(12.9898 x + 78.233 y) × 43758.5453): a pseudo-random value in [0, 1) of an index and a salt.
double hashD(double x, double y);
// Smooth 2-D value noise in [0, 1): the smoothstep-weighted blend of the hashes of the cell's corners.
double vnoise(double x, double y);
// The i-th of n points spread evenly over the unit sphere (Fibonacci), from near the top pole down.
std::array<double, 3> fibDir(int i, int n);
// a − b wrapped into [−π, π].
double angleDelta(double a, double b);
inline double lerp(double a, double b, double u) {
    return a + (b - a) * u;
}
double frac(double x);
// (size / 300)^p: how radii shrink with the canvas.
double radiusScale(double size, double p);

// A count option as an integer: toward zero (trunc) or to the nearest, halves away from zero (round).
// Non-finite or negative counts give 0, and counts are capped at 100000, so no option can make a frame
// allocate without bound.
int truncCount(double value);
int roundCount(double value);

// Drops dots and lines fainter than 0.02 (or whose opacity is not a number), raises dot radii to rMin (a
// radius that is not a number becomes rMin), and orders the dots far to near, keeping the input order
// among equal depths (a depth that is not a number counts as farthest). Lines keep their order.
OrbFrame finalizeFrame(std::vector<Dot> dots, std::vector<Line> lines, double rMin);

// The orthographic view of a generator's model: turn by the yaw ψ about the vertical axis, tilt by τ
// about the horizontal one (positive tips the top towards the viewer), scale by R about the centre c.
struct Projection {
    double cosYaw;
    double sinYaw;
    double cosTilt;
    double sinTilt;
    double radius;
    double centre;

    Projection(double yaw, double tilt, double radius, double centre);

    struct Point {
        double x;
        double y;
        double depth;
    };
    Point operator()(double X, double Y, double Z) const {
        const double x1 = cosYaw * X + sinYaw * Z;
        const double z1 = cosYaw * Z - sinYaw * X;
        const double y2 = cosTilt * Y - sinTilt * z1;
        const double depth = sinTilt * Y + cosTilt * z1;
        return {centre + radius * x1, centre - radius * y2, depth};
    }
};

// Reads an option, or its default when absent.
double option(const OrbOptions& options, std::string_view key, double fallback);

} // namespace corvane::orb
