/*
 * Measures, blends and converts colours. contrastRatio() rests on the luminance of both colours;
 * over() works out a combined alpha, while composited() takes the backdrop as opaque. None of the
 * blends clamps its components.
 */
#include "design/RGBA.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// Undoes the sRGB transfer curve, since the luminance weights hold for linear light only.
double linearComponent(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

double RGBA::relativeLuminance() const {
    return (0.2126 * linearComponent(red) + 0.7152 * linearComponent(green)) + 0.0722 * linearComponent(blue);
}

double RGBA::contrastRatio(const RGBA& other) const {
    const double a = relativeLuminance();
    const double b = other.relativeLuminance();
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

RGBA RGBA::composited(const RGBA& backdrop) const {
    const double a = alpha;
    return {red * a + backdrop.red * (1 - a), green * a + backdrop.green * (1 - a),
            blue * a + backdrop.blue * (1 - a), 1};
}

RGBA RGBA::over(const RGBA& below) const {
    // w is the share of `below` that shows through. Half-opaque white over half-opaque black: w =
    // 0.25, a = 0.75, and each channel is 0.5 / 0.75 = 0.667, straight alpha again.
    const double w = below.alpha * (1 - alpha);
    const double a = alpha + w;
    if (!(a > 0)) // also catches NaN
        return clear;
    return {(red * alpha + below.red * w) / a, (green * alpha + below.green * w) / a,
            (blue * alpha + below.blue * w) / a, a};
}

QColor toQColor(const RGBA& colour) {
    QColor out;
    out.setRgbF(float(colour.red), float(colour.green), float(colour.blue), float(colour.alpha));
    return out;
}

// Covers the same four components as ==, as a hash key needs.
size_t qHash(const RGBA& colour, size_t seed) noexcept {
    return qHashMulti(seed, colour.red, colour.green, colour.blue, colour.alpha);
}

} // namespace corvane
