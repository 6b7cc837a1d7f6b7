/*
 * Fills the area with a base colour and lays soft radial blobs over it, choosing the night or
 * light colours by the dark flag.
 */
#include "snapshot/Wallpaper.h"

#include "design/CorvaneWindowPalette.h"

#include <QRadialGradient>
#include <span>

namespace corvane {

namespace {

// Fractions of the area's width and height: on 800 × 600 the second centre falls at (736, 300).
constexpr QPointF blobCentres[] = {{0.12, 0.15}, {0.92, 0.5}, {0.4, 1.0}, {0.7, 0.05}};
constexpr double blobRadius = 420;

QColor color(RGBA rgba, double alphaFactor = 1) {
    rgba.alpha *= alphaFactor;
    return toQColor(rgba);
}

void paintBlobs(QPainter& painter, const QRectF& area, std::span<const RGBA> blobs) {
    for (size_t i = 0; i < blobs.size(); ++i) {
        // The index wraps, so a fifth colour would reuse the first centre.
        const QPointF unit = blobCentres[i % std::size(blobCentres)];
        const QPointF centre(area.left() + unit.x() * area.width(), area.top() + unit.y() * area.height());
        QRadialGradient gradient(centre, blobRadius);
        gradient.setColorAt(0, color(blobs[i]));
        gradient.setColorAt(1, color(blobs[i], 0));
        // Filling the whole area is harmless: beyond the radius the gradient continues its last
        // stop, which has zero alpha.
        painter.fillRect(area, gradient);
    }
}

} // namespace

void paintWallpaper(QPainter& painter, const QRectF& area, bool dark) {
    painter.save();
    if (dark) {
        painter.fillRect(area, color(CorvaneWindowPalette::nightBase));
        paintBlobs(painter, area, CorvaneWindowPalette::nightBlobs);
    } else {
        painter.fillRect(area, color(CorvaneWindowPalette::wallpaperBase));
        paintBlobs(painter, area, CorvaneWindowPalette::wallpaperBlobs);
    }
    painter.restore();
}

} // namespace corvane
