#include "design/Spring.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace corvane {

namespace {

// The displacement from the target, d(t) = value − 1, starts at d0 = −1 with velocity v0 and follows
// d'' + 2ζω d' + ω² d = 0. Its closed forms, and their derivatives, per damping regime.
struct Motion {
    double displacement;
    double velocity;
};

Motion solve(double omega, double zeta, double v0, double t) {
    constexpr double d0 = -1;
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double a = d0;
        const double b = (v0 + zeta * omega * d0) / wd;
        const double e = std::exp(-zeta * omega * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        const double d = e * (a * c + b * s);
        const double v = -zeta * omega * d + e * (-a * wd * s + b * wd * c);
        return {d, v};
    }
    if (zeta == 1) {
        const double b = v0 + omega * d0;
        const double e = std::exp(-omega * t);
        return {e * (d0 + b * t), e * (b - omega * (d0 + b * t))};
    }
    const double root = std::sqrt(zeta * zeta - 1);
    const double r1 = -omega * (zeta - root); // the slow root
    const double r2 = -omega * (zeta + root);
    const double c2 = (v0 - r1 * d0) / (r2 - r1);
    const double c1 = d0 - c2;
    const double e1 = std::exp(r1 * t);
    const double e2 = std::exp(r2 * t);
    return {c1 * e1 + c2 * e2, c1 * r1 * e1 + c2 * r2 * e2};
}

double omegaOf(double response) {
    return 2 * std::numbers::pi / response;
}

} // namespace

double Spring::value(double t, double initialVelocity) const {
    if (!(t > 0))
        return 0;
    if (!(response > 0))
        return 1;
    return 1 + solve(omegaOf(response), std::max(dampingFraction, 0.0), initialVelocity, t).displacement;
}

double Spring::velocity(double t, double initialVelocity) const {
    if (!(response > 0))
        return 0;
    if (!(t > 0))
        return initialVelocity;
    return solve(omegaOf(response), std::max(dampingFraction, 0.0), initialVelocity, t).velocity;
}

double Spring::settlingDuration(double initialVelocity, double tolerance) const {
    if (!(response > 0))
        return 0;
    const double zeta = dampingFraction;
    if (!(zeta > 0))
        return std::numeric_limits<double>::infinity();
    const double omega = omegaOf(response);
    if (zeta < 1) {
        // The oscillation stays inside the envelope A·e^(−ζωt).
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double b = (initialVelocity - zeta * omega) / wd;
        const double amplitude = std::sqrt(1 + b * b);
        return std::max(0.0, std::log(amplitude / tolerance) / (zeta * omega));
    }
    // Critical and over-damped: no closed form for the last crossing of the tolerance; walk in frame
    // steps from the end of any overshoot.
    constexpr double step = 1.0 / 120;
    constexpr double limit = 60;
    double last = 0;
    for (double t = 0; t < limit; t += step) {
        const Motion m = solve(omega, zeta, initialVelocity, t);
        if (std::fabs(m.displacement) > tolerance)
            last = t + step;
    }
    return last;
}

} // namespace corvane
