#pragma once

#include <QPainter>
#include <QTransform>
#include <cmath>
#include <optional>

namespace corvane {

// Where `point` (in the painter's coordinates) lands in device pixels, when the painter maps to them by
// the pixel ratio and moves only: no rotation and no scale of its own. This includes where the widget
// being painted lies in its window (a redirection the painter's own transform does not show).
inline std::optional<QPointF> devicePoint(const QPainter& painter, QPointF point, qreal dpr) {
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || painter.worldTransform().type() > QTransform::TxTranslate ||
        !qFuzzyCompare(device.m11(), dpr) || !qFuzzyCompare(device.m22(), dpr))
        return std::nullopt;
    return device.map(point);
}

// The painter's scale to device pixels when it maps by one uniform scale and moves by whole device pixels,
// so that an image made at that scale lands on the pixel grid; none otherwise.
inline std::optional<qreal> wholePixelScale(const QPainter& painter) {
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    if (device.type() > QTransform::TxScale || device.m22() != scale || scale <= 0 ||
        std::fmod(device.dx(), 1.0) != 0 || std::fmod(device.dy(), 1.0) != 0)
        return std::nullopt;
    return scale;
}

// The world transform that maps the painter to device pixels, one unit a pixel, its origin on device pixel
// `pixel`. Only for a painter that devicePoint() accepts.
inline QTransform pixelGridTransform(const QPainter& painter, QPoint pixel, qreal dpr) {
    // Device = dpr × world + offset, for a world transform that only moves.
    const QPointF offset =
        painter.deviceTransform().map(QPointF(0, 0)) - dpr * painter.worldTransform().map(QPointF(0, 0));
    return QTransform(1 / dpr, 0, 0, 1 / dpr, (pixel.x() - offset.x()) / dpr, (pixel.y() - offset.y()) / dpr);
}

// Maps the painter to device pixels for the scope (pixelGridTransform). Images drawn there are plain copies
// or blends, with no scaling and no resampling.
class PixelGrid {
public:
    PixelGrid(QPainter& painter, QPoint pixel, qreal dpr) : m_painter(painter) {
        const QTransform grid = pixelGridTransform(painter, pixel, dpr);
        painter.save();
        painter.setWorldTransform(grid);
    }
    ~PixelGrid() { m_painter.restore(); }
    PixelGrid(const PixelGrid&) = delete;
    PixelGrid& operator=(const PixelGrid&) = delete;

private:
    QPainter& m_painter;
};

} // namespace corvane
