/*
 * Strokes a rounded border whose outer edge lies on the given rectangle, leaving the painter's
 * state as it was.
 */
#include "designsystem/InsideStroke.h"

#include "design/ContinuousCorners.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace corvane {

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& brush, qreal width) {
    const qreal half = width / 2;
    const QRectF centre = rect.adjusted(half, half, -half, -half);
    // A rectangle thinner than the line has no centre line; one exactly as thin still passes, with
    // a side of zero.
    if (centre.width() < 0 || centre.height() < 0)
        return;
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The centre line's corners shrink with its inset: radius 6 and width 1 give 5.5.
    painter.drawPath(continuousRoundedRect(centre, std::max<qreal>(0, radius - half)));
    painter.restore();
}

} // namespace corvane
