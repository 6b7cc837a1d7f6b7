/*
 * Computes whether a replacement scene may be drawn, how much room it needs around it, and how the
 * tint and the ghosts look at a given moment. The size tests walk ghosts and arrivals through one
 * shared helper. The time functions keep no state, so a frame can be computed for any t in any
 * order.
 */
#include "panel/ReplacementTimeline.h"

#include "design/CorvaneMotion.h"

#include <cmath>

namespace corvane::ReplacementTimeline {

namespace {

using M = CorvaneMotion;
// The rise of a replaced word: quick start, long settle.
constexpr CubicBezier riseCurve{0.4, 0, 0.2, 1};

// Rectangles are normalized first, so one with a negative width or height is measured by its
// absolute size.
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
    // A scene without rectangles gives 8; a tallest rectangle of 20.3 gives 21 + 8 = 29.
    forEachRect(scene, [&](const QRectF& r) { tallest = std::max(tallest, r.height()); });
    return std::ceil(tallest) + 8;
}

double tintOpacity(double t) {
    const double p = (t - M::replaceTintDelay) / M::replaceTint;
    // The negated form also sends a NaN time to 0.
    if (!(p > 0 && p < 1))
        return 0;
    if (p < M::replaceTintIn)
        return M::easeInOut.value(p / M::replaceTintIn);
    if (p <= M::replaceTintOut)
        return 1;
    return 1 - M::easeInOut.value((p - M::replaceTintOut) / (1 - M::replaceTintOut));
}

GhostState ghost(double t, bool isDeletion) {
    // A NaN would fail both range tests of u below and reach the curve, so it gets the resting
    // state: opaque, unmoved and unblurred.
    if (std::isnan(t))
        return {};
    const double f = M::ease.value(t / M::replaceOldFade);
    double r = 0;
    if (!isDeletion) {
        const double u = t / M::replaceOldRise;
        r = u <= 0 ? 0 : u >= 1 ? M::replaceRise : M::replaceRise * riseCurve.value(u);
    }
    return {1 - f, r, (isDeletion ? M::replaceDeletionBlur : M::replaceBlur) * f};
}

} // namespace corvane::ReplacementTimeline
