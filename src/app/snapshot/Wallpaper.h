#pragma once

#include <QPainter>
#include <QRectF>

namespace corvane {

// The coloured backdrop behind every snapshot: the base colour, then one radial blob per colour of the
// window palette's list (light or night), each fading out over 420 pt around its fixed point.
void paintWallpaper(QPainter& painter, const QRectF& area, bool dark);

} // namespace corvane
