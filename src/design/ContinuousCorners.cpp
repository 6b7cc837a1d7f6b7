#include "design/ContinuousCorners.h"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

// One corner, from the end of the top edge to the start of the right edge, in units of the radius,
// measured inwards from the corner point (dx leftwards, dy downwards): two cubic pieces joined by a short
// straight step, symmetric about the diagonal.
struct CornerPoint {
    double dx;
    double dy;
};
constexpr double extent = continuousCornerReach;
// line end, then (c1, c2, end) for each cubic, the second step being a line.
constexpr std::array<CornerPoint, 3> firstCurve{{{1.08849323, 0}, {0.86840689, 0}, {0.66993427, 0.06549600}}};
constexpr CornerPoint step{0.63149399, 0.07491100};
constexpr std::array<CornerPoint, 3> middleCurve{
    {{0.37282392, 0.16905899}, {0.16906013, 0.37282401}, {0.07491176, 0.63149399}}};
constexpr CornerPoint step2{0.06549600, 0.66993427};
constexpr std::array<CornerPoint, 3> lastCurve{{{0, 0.86840701}, {0, 1.08849299}, {0, extent}}};

} // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const QRectF r = rect.normalized();
    const double shortSide = std::min(r.width(), r.height());
    if (radius <= 0 || shortSide <= 0) {
        path.addRect(r);
        return path;
    }
    if (radius * extent > shortSide / 2) {
        const double arc = std::min<double>(radius, shortSide / 2);
        path.addRoundedRect(r, arc, arc);
        return path;
    }
    // Corners clockwise from the top right; each maps (dx, dy) into the rectangle by its own signs and
    // swaps the axes on the corners where the walk runs vertically first.
    struct Corner {
        QPointF origin;
        double ex; // unit vector of "along the incoming edge, backwards" (towards the corner's start)
        double ey;
        double nx; // unit vector of "along the outgoing edge" (away from the corner)
        double ny;
    };
    const std::array<Corner, 4> corners{{
        {r.topRight(), -1, 0, 0, 1},
        {r.bottomRight(), 0, -1, -1, 0},
        {r.bottomLeft(), 1, 0, 0, -1},
        {r.topLeft(), 0, 1, 1, 0},
    }};
    auto map = [radius](const Corner& c, CornerPoint p) {
        // dx runs back along the incoming edge, dy forward along the outgoing one.
        return QPointF(c.origin.x() + radius * (p.dx * c.ex + p.dy * c.nx),
                       c.origin.y() + radius * (p.dx * c.ey + p.dy * c.ny));
    };
    path.moveTo(map(corners[3], {0, extent}));
    for (const Corner& c : corners) {
        path.lineTo(map(c, {extent, 0}));
        path.cubicTo(map(c, firstCurve[0]), map(c, firstCurve[1]), map(c, firstCurve[2]));
        path.lineTo(map(c, step));
        path.cubicTo(map(c, middleCurve[0]), map(c, middleCurve[1]), map(c, middleCurve[2]));
        path.lineTo(map(c, step2));
        path.cubicTo(map(c, lastCurve[0]), map(c, lastCurve[1]), map(c, lastCurve[2]));
    }
    path.closeSubpath();
    return path;
}

} // namespace corvane
