/*
 * Computes where the logo's dots and bar fall in a rectangle, then joins them into one fillable
 * path. A geometry step scales the view-box constants, and pathOf turns the result into shapes for
 * both the centred form and the status icon. The tile lays out its own square first, then hands an
 * inner square to the mark's paint.
 */
#include "design/CorvaneMark.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneBrand.h"
#include "design/CorvaneMetrics.h"

#include <QPainter>
#include <algorithm>

namespace corvane {

CorvaneMark::Geometry CorvaneMark::geometry(const QRectF& target) {
    Geometry g;
    g.scale = std::min(target.width(), target.height()) / viewBox;
    const QPointF centre = target.center();
    // Half the scaled view box is taken off the centre. A 200 × 100 target at (0, 0) gives scale 1
    // and origin (50, 0), so the first dot lands at (70, 27).
    g.origin = QPointF(centre.x() - viewBox / 2 * g.scale, centre.y() - viewBox / 2 * g.scale);
    for (std::size_t i = 0; i < dots.size(); ++i)
        g.dotCentres[i] = g.origin + dots[i] * g.scale;
    g.dotRadius = dotRadius * g.scale;
    g.bar = QRectF(g.origin + bar.topLeft() * g.scale, bar.size() * g.scale);
    g.barRadius = barRadius * g.scale;
    return g;
}

namespace {
QPainterPath pathOf(const CorvaneMark::Geometry& g) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // An empty or inverted target gives an empty path, so no zero or negative radius reaches the
    // shapes below.
    if (g.scale <= 0)
        return path;
    for (const QPointF& c : g.dotCentres)
        path.addEllipse(c, g.dotRadius, g.dotRadius);
    path.addPath(continuousRoundedRect(g.bar, g.barRadius));
    return path;
}
} // namespace

QPainterPath CorvaneMark::path(const QRectF& target) {
    return pathOf(geometry(target));
}

QPainterPath CorvaneMark::statusIconPath(const QSizeF& iconSize) {
    Geometry g;
    // Only the width counts: an icon 18 wide gives scale 0.18 and a dot radius of about 1,
    // whatever its height.
    g.scale = iconSize.width() / viewBox;
    for (std::size_t i = 0; i < dots.size(); ++i)
        g.dotCentres[i] = dots[i] * g.scale;
    g.dotRadius = dotRadius * g.scale;
    g.bar = QRectF(bar.topLeft() * g.scale, bar.size() * g.scale);
    g.barRadius = barRadius * g.scale;
    return pathOf(g);
}

void CorvaneMark::paint(QPainter& painter, const QRectF& target, const RGBA& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(colour));
    painter.drawPath(path(target));
    painter.restore();
}

LogoTile::Geometry LogoTile::geometry(const QRectF& target) {
    const double side = std::min(target.width(), target.height());
    Geometry g;
    g.tile = QRectF(target.center().x() - side / 2, target.center().y() - side / 2, side, side);
    // Radius and mark grow with the side: 28 gives radius 8 and a mark square of 16, 56 gives 16
    // and 32.
    g.cornerRadius = side * CorvaneMetrics::logoTileRadius / CorvaneMetrics::logoTile;
    const double markSide = side * CorvaneMark::tileShare;
    g.markSquare =
        QRectF(target.center().x() - markSide / 2, target.center().y() - markSide / 2, markSide, markSide);
    return g;
}

void LogoTile::paint(QPainter& painter, const QRectF& target) {
    const Geometry g = geometry(target);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath tile = continuousRoundedRect(g.tile, g.cornerRadius);
    painter.fillPath(tile, toQColor(CorvaneBrand::tile));
    // A 1-point border stroked inside the edge, so nothing of it falls outside the tile.
    constexpr double width = 1;
    painter.setPen(QPen(toQColor(CorvaneBrand::tileStroke), width));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so a half-width inset keeps the stroke inside: a 28 tile is
    // stroked along a 27 square with radius 7.5. The max stops the radius going negative on tiles
    // under 1.75 points.
    painter.drawPath(continuousRoundedRect(g.tile.adjusted(width / 2, width / 2, -width / 2, -width / 2),
                                           std::max(0.0, g.cornerRadius - width / 2)));
    painter.restore();
    CorvaneMark::paint(painter, g.markSquare, CorvaneBrand::mark);
}

} // namespace corvane
