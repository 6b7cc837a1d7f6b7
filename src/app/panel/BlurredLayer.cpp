/*
 * Renders a drawing into an offscreen layer, blurs it there and puts it back in place.
 */
#include "panel/BlurredLayer.h"

#include "design/GaussianBlur.h"
#include "designsystem/DevicePixelRatio.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace corvane {

void paintBlurred(QPainter& painter, const QRectF& area, double radius,
                  const std::function<void(QPainter&)>& draw) {
    // Written as a negation so that NaN also draws directly.
    if (!(radius > 0.05)) {
        draw(painter);
        return;
    }
    // Room for the blur to spread beyond the drawing: about three standard deviations.
    const double room = 1.5 * radius;
    // A radius of 4 gives a room of 6: an area of 100 × 20 becomes 112 × 32, or 224 × 64 pixels at
    // ratio 2.
    const QRectF layerRect = area.adjusted(-room, -room, room, room);
    const qreal ratio = devicePixelRatio(painter);
    const QSize pixels(int(std::ceil(layerRect.width() * ratio)), int(std::ceil(layerRect.height() * ratio)));
    if (pixels.isEmpty())
        return;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHints(painter.renderHints());
        // Lets draw keep using the outer painter's coordinates.
        inner.translate(-layerRect.topLeft());
        draw(inner);
    }
    gaussianBlur(layer, radius / 2 * ratio);
    painter.drawImage(layerRect.topLeft(), layer);
}

} // namespace corvane
