#pragma once

#include <QPainterPath>
#include <QRectF>

namespace corvane {

// A rounded rectangle with continuous (curvature-smooth) corners: each corner eases out of the straight
// edge over about 1.53 × the radius instead of meeting a circular arc abruptly. Where the sides are too
// short for that (a capsule), the corners fall back to circular arcs of at most half the shorter side.
// Every glass surface, card, tile and button shape uses it.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// How far along each edge a continuous corner runs, in radii; beyond it the edge is straight.
inline constexpr double continuousCornerReach = 1.52866483;

} // namespace corvane
