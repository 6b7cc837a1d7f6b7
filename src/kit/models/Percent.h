#pragma once

#include <cmath>

namespace corvane::Percent {

// A fraction to a whole percentage in 0...100, rounded down; non-finite or non-positive gives 0.
inline int whole(double fraction) {
    if (!std::isfinite(fraction) || fraction <= 0)
        return 0;
    return static_cast<int>(std::floor(std::min(fraction, 1.0) * 100.0));
}

// A number clamped to 0...1; non-finite gives 0.
inline double clamped(double value) {
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return value > 1 ? 1 : value;
}

} // namespace corvane::Percent
