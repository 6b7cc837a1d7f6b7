#include "design/AppIcon.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneBrand.h"
#include "design/CorvaneMark.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

// Three passes of a box blur of the alpha channel approach a Gaussian; a shadow radius r is taken as a
// standard deviation of r / 2, as drop shadows usually are.
void blurAlpha(QImage& image, double radius) {
    const double sigma = radius / 2;
    const int box = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1))));
    const int half = box / 2;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> alpha(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y) * w + x] = qAlpha(line[x]);
    }
    std::vector<int> scratch(alpha.size());
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            const auto at = [&](int i) -> int& {
                return horizontal ? alpha[std::size_t(o) * w + i] : alpha[std::size_t(i) * w + o];
            };
            const auto out = [&](int i) -> int& {
                return horizontal ? scratch[std::size_t(o) * w + i] : scratch[std::size_t(i) * w + o];
            };
            int sum = 0;
            for (int i = -half; i <= half; ++i)
                sum += (i >= 0 && i < inner) ? at(i) : 0;
            const int count = 2 * half + 1;
            for (int i = 0; i < inner; ++i) {
                out(i) = sum / count;
                const int leaving = i - half;
                const int entering = i + half + 1;
                sum += (entering < inner ? at(entering) : 0) - (leaving >= 0 ? at(leaving) : 0);
            }
        }
        alpha.swap(scratch);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, alpha[std::size_t(y) * w + x]); // premultiplied black
    }
}

} // namespace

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
        p.fillPath(tilePath.translated(0, shadowOffsetY), QColor(0, 0, 0, 255));
    }
    blurAlpha(shadow, shadowBlur);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shadowOpacity);
    painter.drawImage(0, 0, shadow);
    painter.setOpacity(1);
    painter.fillPath(tilePath, toQColor(CorvaneBrand::tile));
    // The border is stroked inside the tile's edge: the path inset by half the line width.
    const double inset = borderWidth / 2;
    painter.setPen(QPen(toQColor(CorvaneBrand::tileStroke), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(tile.adjusted(inset, inset, -inset, -inset), tileRadius - inset));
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
    file.close();
    if (file.error() != QFileDevice::NoError)
        return {1, QStringLiteral("✗ Icon not written: ") + file.errorString()};
    return {0, {}};
}

} // namespace corvane
