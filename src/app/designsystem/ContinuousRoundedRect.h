#pragma once

#include <QPainterPath>
#include <QRectF>

namespace corvane {

// A rounded rectangle with continuous (curvature-smooth) corners: each corner eases out of the straight
// edge over about 1.53 × radius instead of starting a circular arc abruptly. When the corners would meet
// (radius near half the short side, a capsule) it falls back to circular corners with the radius clamped
// to half the short side. A radius of 0 gives square corners.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// The same shape, inset by `inset` on every side with the radius reduced accordingly: the centre line of
// a border stroked inside the shape's edge (inset = half the line width).
QPainterPath continuousRoundedRectInset(const QRectF& rect, qreal radius, qreal inset);

// A capsule: corners of half the short side.
QPainterPath capsule(const QRectF& rect);

} // namespace corvane
