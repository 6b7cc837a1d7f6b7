#include "designsystem/ContinuousRoundedRect.h"

#include <algorithm>

namespace corvane {

namespace {
// Control points of one continuous corner, in units of the radius, measured from the corner: the curve
// leaves the edge at `reach`, passes two joints and mirrors itself about the diagonal.
constexpr qreal reach = 1.52866483;
constexpr qreal c1 = 1.08849323;
constexpr qreal c2 = 0.86840689;
constexpr qreal j1x = 0.63149399;
constexpr qreal j1y = 0.07491100;
constexpr qreal c3x = 0.37282392;
constexpr qreal c3y = 0.16905696;
} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const QRectF r = rect.normalized();
    const qreal half = std::min(r.width(), r.height()) / 2;
    radius = std::clamp(radius, qreal(0), half);
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    if (radius * reach > half) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    // Walk clockwise from the top edge; each corner is expressed in its own axes (u along the edge
    // leaving the corner towards where we came from, v along the next edge).
    const qreal x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    auto corner = [&](QPointF c, QPointF u, QPointF v) {
        auto at = [&](qreal a, qreal b) { return c + u * (a * radius) + v * (b * radius); };
        path.lineTo(at(reach, 0));
        path.cubicTo(at(c1, 0), at(c2, 0), at(j1x, j1y));
        path.cubicTo(at(c3x, c3y), at(c3y, c3x), at(j1y, j1x));
        path.cubicTo(at(0, c2), at(0, c1), at(0, reach));
    };
    path.moveTo(x0 + reach * radius, y0);
    corner({x1, y0}, {-1, 0}, {0, 1});
    corner({x1, y1}, {0, -1}, {-1, 0});
    corner({x0, y1}, {1, 0}, {0, -1});
    corner({x0, y0}, {0, 1}, {1, 0});
    path.closeSubpath();
    return path;
}

QPainterPath continuousRoundedRectInset(const QRectF& rect, qreal radius, qreal inset) {
    return continuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset),
                                 std::max(qreal(0), radius - inset));
}

QPainterPath capsule(const QRectF& rect) {
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace corvane
