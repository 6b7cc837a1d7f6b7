#pragma once

#include <QPainter>
#include <QTransform>
#include <cmath>
#include <optional>

namespace corvane {

// Where the painter's origin lies in device pixels, when it maps points to them by the pixel ratio and a
// move only (no rotation, no scale of its own).
inline std::optional<QPointF> deviceOrigin(const QPainter& painter, qreal dpr) {
    const QTransform transform = painter.combinedTransform();
    if (transform.type() > QTransform::TxScale || !qFuzzyCompare(transform.m11(), dpr) ||
        !qFuzzyCompare(transform.m22(), dpr))
        return std::nullopt;
    return QPointF(transform.dx(), transform.dy());
}

// Maps the painter to whole device pixels for the scope, one unit a device pixel, its origin on the pixel
// where an image drawn with its top-left corner at `topLeft` (points) lands: the nearest one. Images drawn
// there are plain copies or blends, with no scaling and no resampling.
class PixelGrid {
public:
    PixelGrid(QPainter& painter, QPointF origin, QPointF topLeft, qreal dpr) : m_painter(painter) {
        const QPointF pixel(qRound(origin.x() + topLeft.x() * dpr), qRound(origin.y() + topLeft.y() * dpr));
        painter.save();
        painter.scale(1 / dpr, 1 / dpr);
        painter.translate(pixel - origin);
    }
    ~PixelGrid() { m_painter.restore(); }
    PixelGrid(const PixelGrid&) = delete;
    PixelGrid& operator=(const PixelGrid&) = delete;

private:
    QPainter& m_painter;
};

} // namespace corvane
