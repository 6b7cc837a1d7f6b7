#include "panel/ReplacementTimeline.h"

#include <cmath>

namespace corvane::ReplacementTimeline {

namespace {

constexpr double tintDelay = 0.5;
constexpr double tintLength = 2.4;
constexpr double tintIn = 0.25;
constexpr double tintOut = 0.7;
constexpr double oldFade = 0.38;
constexpr double oldRise = 0.5;
constexpr double riseShare = 0.55;
constexpr double replacedBlur = 3;
constexpr double deletedBlur = 2;

// A cubic Bézier timing curve from (0,0) to (1,1) through two inner control points; x is solved with
// Newton steps, then bisection where the slope is too flat.
struct TimingCurve {
    double x1, y1, x2, y2;

    static double coordinate(double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    }
    static double slope(double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    }
    double eased(double x) const {
        if (!(x > 0))
            return 0;
        if (x >= 1)
            return 1;
        double s = x;
        for (int i = 0; i < 8; ++i) {
            const double error = coordinate(s, x1, x2) - x;
            if (std::abs(error) < 1e-9)
                return coordinate(s, y1, y2);
            const double d = slope(s, x1, x2);
            if (std::abs(d) < 1e-6)
                break;
            s -= error / d;
        }
        double low = 0, high = 1;
        s = x;
        for (int i = 0; i < 60; ++i) {
            const double value = coordinate(s, x1, x2);
            if (std::abs(value - x) < 1e-9)
                break;
            (value < x ? low : high) = s;
            s = (low + high) / 2;
        }
        return coordinate(s, y1, y2);
    }
};

constexpr TimingCurve easeInOut{0.42, 0, 0.58, 1};
constexpr TimingCurve fadeCurve{0.25, 0.1, 0.25, 1};
constexpr TimingCurve riseCurve{0.4, 0, 0.2, 1};

template <typename F> void forEachRect(const ReplacementScene& scene, F&& f) {
    for (const auto& ghost : scene.ghosts)
        f(ghost.frame.normalized());
    for (const QRectF& arrival : scene.arrivals)
        f(arrival.normalized());
}

} // namespace

bool isDrawable(const ReplacementScene& scene) {
    if (scene.isEmpty())
        return false;
    bool sizesFit = true;
    forEachRect(scene, [&](const QRectF& r) {
        // Written so that a NaN fails every comparison.
        if (!(r.height() >= 4 && r.height() <= 200 && r.width() <= 2000))
            sizesFit = false;
    });
    if (!sizesFit)
        return false;
    const QRectF bounds = scene.bounds();
    return bounds.width() <= 6000 && bounds.height() <= 4000;
}

double margin(const ReplacementScene& scene) {
    double tallest = 0;
    forEachRect(scene, [&](const QRectF& r) { tallest = std::max(tallest, r.height()); });
    return std::ceil(tallest) + 8;
}

double tintOpacity(double t) {
    const double p = (t - tintDelay) / tintLength;
    if (!(p > 0 && p < 1))
        return 0;
    if (p < tintIn)
        return easeInOut.eased(4 * p);
    if (p <= tintOut)
        return 1;
    return 1 - easeInOut.eased((p - tintOut) / (1 - tintOut));
}

GhostState ghost(double t, bool isDeletion) {
    const double f = fadeCurve.eased(t / oldFade);
    double r = 0;
    if (!isDeletion) {
        const double u = t / oldRise;
        r = u <= 0 ? 0 : u >= 1 ? riseShare : riseShare * riseCurve.eased(u);
    }
    return {1 - f, r, (isDeletion ? deletedBlur : replacedBlur) * f};
}

} // namespace corvane::ReplacementTimeline
