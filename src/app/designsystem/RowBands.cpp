/*
 * Cuts an area into horizontal strips whose inner borders fall on whole device rows, working in
 * device rows and mapping each cut back to the painter's coordinates.
 */
#include "designsystem/RowBands.h"

#include <QTransform>
#include <cmath>

namespace corvane::RowBands {

QList<QRectF> bands(const QPainter& painter, const QRectF& area, int rows) {
    const QTransform device = painter.deviceTransform();
    if (area.isEmpty() || rows < 1 || device.type() > QTransform::TxScale || device.m22() <= 0)
        return {area};
    const qreal top = device.m22() * area.top() + device.dy();
    const qreal bottom = device.m22() * area.bottom() + device.dy();
    if (bottom - top <= rows)
        return {area};
    const QRectF whole = area.adjusted(-1, -1, 1, 1);
    auto toPoints = [&](qreal row) { return (row - device.dy()) / device.m22(); };
    QList<QRectF> parts;
    qreal from = whole.top();
    // At scale 2 with no shift, an area from 10.25 to 110.25 covers rows 20.5 to 220.5; with 88
    // rows the cuts fall at 108 and 196, which are 54 and 98 in points.
    for (qreal row = std::floor(top) + rows; row < bottom; row += rows) {
        const qreal to = toPoints(row);
        parts << QRectF(whole.left(), from, whole.width(), to - from);
        from = to;
    }
    parts << QRectF(whole.left(), from, whole.width(), whole.bottom() - from);
    return parts;
}

} // namespace corvane::RowBands
