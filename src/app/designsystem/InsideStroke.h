#pragma once

#include <QBrush>
#include <QRectF>

class QPainter;

namespace corvane {

// A border stroked inside the edge of a continuous rounded rectangle: the centre line is inset by half the
// line width, so the line stays within the shape's bounds (butt caps, miter joins, no dash).
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& brush, qreal width = 1);

} // namespace corvane
