/*
 * Draws the icon in layers, from the blurred shadow through the tile and its border to the mark,
 * and writes it out as a PNG. render works purely in memory, and renderIcon encodes its result
 * before touching the file, so a failed rendering leaves an existing icon as it was. Each failure
 * comes back as status 1 with a message.
 */
#include "design/AppIcon.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneBrand.h"
#include "design/CorvaneMark.h"
#include "design/GaussianBlur.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

namespace corvane {

QImage AppIcon::render() {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    const QRectF tile = tileRect();
    const QPainterPath tilePath = continuousRoundedRect(tile, tileRadius);

    // The tile's shadow: its silhouette, moved down, blurred, at a quarter opacity.
    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        // The silhouette is fully opaque here; the quarter opacity is applied once, when the
        // blurred image is drawn onto the icon.
        p.fillPath(tilePath.translated(0, shadowOffsetY), QColor(0, 0, 0, 255));
    }
    gaussianBlur(shadow, shadowBlur / 2); // a shadow's blur radius is twice its standard deviation

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shadowOpacity);
    painter.drawImage(0, 0, shadow);
    painter.setOpacity(1);
    painter.fillPath(tilePath, toQColor(CorvaneBrand::tile));
    // The border is stroked inside the tile's edge: the path inset by half the line width.
    const double inset = borderWidth / 2;
    // With a 6-pixel line the path moves in by 3 and its radius drops from 185 to 182, so the
    // stroke's outer edge follows the tile's corners.
    painter.setPen(QPen(toQColor(CorvaneBrand::tileStroke), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(tile.adjusted(inset, inset, -inset, -inset), tileRadius - inset));
    // 824 × 4 / 7 is about 470.9, so the centred mark starts near 276.6 on both axes.
    const double markSide = tileSide * 4 / 7;
    CorvaneMark::paint(
        painter,
        QRectF(tile.center().x() - markSide / 2, tile.center().y() - markSide / 2, markSide, markSide),
        CorvaneBrand::mark);
    painter.end();
    return image;
}

IconRenderResult renderIcon(const QString& path) {
    const QImage image = AppIcon::render();
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty())
        return {1, QStringLiteral("✗ Icon not rendered")};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size())
        return {1, QStringLiteral("✗ Icon not written: ") + file.errorString()};
    // Closing flushes what QFile still buffers, so a late write error can appear only now and is
    // checked afterwards.
    file.close();
    if (file.error() != QFileDevice::NoError)
        return {1, QStringLiteral("✗ Icon not written: ") + file.errorString()};
    return {0, {}};
}

} // namespace corvane
