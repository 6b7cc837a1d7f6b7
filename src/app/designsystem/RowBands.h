#pragma once

#include <QList>
#include <QPainter>
#include <QRectF>

namespace corvane {

// Qt's raster engine hands a fill or blend of 96 span rows or more to its thread pool and waits for the
// threads. For the medium areas of a panel (a card, the band of a halo) waking them costs more than the
// work, several times over on a busy machine. These cut such a paint into bands of fewer device rows,
// each clipped on whole device rows, so that each band is painted on the calling thread and every pixel
// comes out as from one call.
namespace RowBands {

inline constexpr int maxRows = 88;

// The clip rectangles of the bands that cover `area` (in the painter's coordinates), each at most `rows`
// device rows high; `area` alone when it has no more rows or the painter rotates or mirrors. The first and
// last bands reach a point beyond `area`, and all reach a point beyond its sides, so that no edge pixel
// of what is painted in `area` is cut.
QList<QRectF> bands(const QPainter& painter, const QRectF& area, int rows = maxRows);

// Calls `paint()` once per band of `area`, the band added to the painter's clip.
template <typename Paint> void paint(QPainter& painter, const QRectF& area, Paint&& paint) {
    const QList<QRectF> parts = bands(painter, area);
    if (parts.size() == 1) {
        paint();
        return;
    }
    for (const QRectF& band : parts) {
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

} // namespace RowBands

} // namespace corvane
