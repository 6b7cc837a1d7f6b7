#include "design/CubicBezier.h"

#include <cmath>

namespace corvane {

namespace {
// One coordinate of the curve at parameter s, with end points 0 and 1 and inner points a and b.
double coordinate(double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}
double slope(double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * a + 6 * u * s * (b - a) + 3 * s * s * (1 - b);
}
} // namespace

double CubicBezier::value(double progress) const {
    if (!(progress > 0))
        return 0;
    if (progress >= 1)
        return 1;
    // Find the parameter whose x is the progress: Newton steps from the progress itself, then bisection
    // where the slope is too flat (x is monotonic in the parameter since x1 and x2 lie in 0...1).
    constexpr double tolerance = 1e-9;
    double s = progress;
    for (int i = 0; i < 8; ++i) {
        const double error = coordinate(x1, x2, s) - progress;
        if (std::fabs(error) < tolerance)
            return coordinate(y1, y2, s);
        const double d = slope(x1, x2, s);
        if (std::fabs(d) < 1e-6)
            break;
        s -= error / d;
    }
    double lo = 0;
    double hi = 1;
    s = progress;
    for (int i = 0; i < 60; ++i) {
        const double x = coordinate(x1, x2, s);
        if (std::fabs(x - progress) < tolerance)
            break;
        (x < progress ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return coordinate(y1, y2, s);
}

} // namespace corvane
