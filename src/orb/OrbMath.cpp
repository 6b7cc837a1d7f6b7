/*
 * Gives the frame generators repeatable noise, directions on a sphere, size scaling and option
 * lookup, and turns their raw output into a finished frame. Nothing here keeps state between
 * calls, so equal inputs give equal results. finalizeFrame comes last in a generator, since it
 * filters the dots and lines and sorts the dots by depth.
 */
#include "orb/OrbMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvane::orb {

double frac(double x) {
    return x - std::floor(x);
}

double hashD(double x, double y) {
    const double sum = 12.9898 * x + 78.233 * y;
    return frac(std::sin(sum) * 43758.5453);
}

// The four corner hashes are blended with smoothstep weights, whose slope is zero at whole
// numbers, so the noise has no kink where it crosses into the next cell.
double vnoise(double x, double y) {
    const double ix = std::floor(x);
    const double iy = std::floor(y);
    const double fx = x - ix;
    const double fy = y - iy;
    const double a = hashD(ix, iy);
    const double b = hashD(ix + 1, iy);
    const double c = hashD(ix, iy + 1);
    const double d = hashD(ix + 1, iy + 1);
    const double ux = fx * fx * (3 - 2 * fx);
    const double uy = fy * fy * (3 - 2 * fy);
    return a + (b - a) * ux + (c - a) * uy + (a - b - c + d) * ux * uy;
}

std::array<double, 3> fibDir(int i, int n) {
    const double y = 1 - (i + 0.5) * 2 / n;
    const double rho = std::sqrt(1 - y * y);
    const double theta = i * 2.399963229728653;
    return {std::cos(theta) * rho, y, std::sin(theta) * rho};
}

double angleDelta(double a, double b) {
    return std::atan2(std::sin(a - b), std::cos(a - b));
}

double radiusScale(double size, double p) {
    return std::pow(size / 300, p);
}

namespace {
constexpr double maxCount = 100000;
int clampCount(double value) {
    // NaN, infinity and values at or below zero become 0. The cap comes before the cast because
    // converting an out-of-range double to int is undefined.
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    return int(std::min(value, maxCount));
}
} // namespace

int truncCount(double value) {
    return clampCount(std::trunc(value));
}

int roundCount(double value) {
    return clampCount(std::round(value));
}

OrbFrame finalizeFrame(std::vector<Dot> dots, std::vector<Line> lines, double rMin) {
    OrbFrame frame;
    frame.dots.reserve(dots.size());
    for (Dot& d : dots) {
        if (!(d.a >= 0.02))
            continue;
        d.r = std::isnan(d.r) ? rMin : std::max(d.r, rMin);
        frame.dots.push_back(d);
    }
    // A NaN depth sorts as farthest; comparing it directly would break the strict ordering that
    // std::stable_sort requires.
    const auto depth = [](const Dot& d) { return std::isnan(d.z) ? -HUGE_VAL : d.z; };
    std::stable_sort(frame.dots.begin(), frame.dots.end(),
                     [&](const Dot& a, const Dot& b) { return depth(a) < depth(b); });
    frame.lines.reserve(lines.size());
    for (const Line& l : lines)
        if (l.a >= 0.02)
            frame.lines.push_back(l);
    return frame;
}

Projection::Projection(double yaw, double tilt, double radius, double centre)
    : cosYaw(std::cos(yaw)), sinYaw(std::sin(yaw)), cosTilt(std::cos(tilt)), sinTilt(std::sin(tilt)),
      radius(radius), centre(centre) {}

double option(const OrbOptions& options, std::string_view key, double fallback) {
    const auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

} // namespace corvane::orb
