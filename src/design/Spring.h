#pragma once

namespace corvane {

// A critically, under- or over-damped spring given as a designer writes it: `response`, the period in
// seconds of the undamped oscillation (stiffness (2π / response)² for a unit mass), and
// `dampingFraction`, the damping as a share of critical damping (1 settles without overshoot, below 1
// overshoots). The spring carries a value from 0 towards 1; an initial velocity (in units per second)
// lets a retargeted animation keep its momentum. Shared by every view that springs.
struct Spring {
    double response = 0.55;
    double dampingFraction = 0.825;

    // Position at time t ≥ 0 after the start (0 at t = 0, tending to 1). t ≤ 0 gives 0; a response ≤ 0
    // is a jump: 1 from t > 0 on.
    double value(double t, double initialVelocity = 0) const;
    // Its derivative, units per second.
    double velocity(double t, double initialVelocity = 0) const;
    // Time after which the value stays within `tolerance` of 1 (infinite for an undamped spring).
    double settlingDuration(double initialVelocity = 0, double tolerance = 0.001) const;

    bool operator==(const Spring&) const = default;
};

} // namespace corvane
