/*
 * Turns a frame of lines and dots into pixels. paintOrbFrame maps the target square to device
 * pixels, strokes the lines into an image through paintOrbFrameVector, lays the dots over them
 * with blendDisc and blits the result. When the transform rotates, shears or cannot be inverted,
 * paintOrbFrameVector draws the whole frame instead; both paths take their greys from orbColour.
 * orbSnapshotPng sends one frame down the same route into an image of its own, and orbTime picks
 * the time value to draw.
 */
#include "orb/OrbPainter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace corvane::orb {

QColor orbColour(double white, double a, bool dark) {
    double v = white > 0 ? std::min(white, 1.0) : 0.0; // also maps NaN to 0
    if (dark)
        v = 1 - v;
    // A white of 0.25 gives 63.75, so 64; on a dark theme it becomes 0.75 first, then 191.25, so
    // 191.
    const int g = int(std::round(255 * v));
    QColor colour(g, g, g);
    // std::clamp passes NaN through, hence the separate test that turns such an opacity into 0.
    colour.setAlphaF(float(std::clamp(std::isnan(a) ? 0.0 : a, 0.0, 1.0)));
    return colour;
}

void paintOrbFrameVector(QPainter& painter, const OrbFrame& frame, double nominal, const QRectF& target,
                         bool dark) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    const double scale = std::min(target.width(), target.height()) / nominal;
    if (scale != 1)
        painter.scale(scale, scale);
    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    for (const Line& l : frame.lines) {
        pen.setColor(orbColour(l.white, l.a, dark));
        pen.setWidthF(l.w);
        painter.setPen(pen);
        painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    // Without this the last line's pen would outline the dots.
    painter.setPen(Qt::NoPen);
    for (const Dot& d : frame.dots) {
        painter.setBrush(orbColour(d.white, d.a, dark));
        painter.drawEllipse(QPointF(d.x, d.y), d.r, d.r);
    }
    painter.restore();
}

namespace {

// Lays one antialiased disc over a premultiplied ARGB image: coverage of a pixel is r + 0.5 − its
// distance to the centre, clamped to 0...1 (the usual one-pixel ramp), then source-over.
void blendDisc(QImage& image, double cx, double cy, double r, QRgb premultipliedColour) {
    const int x0 = std::max(0, int(std::floor(cx - r - 0.5)));
    const int x1 = std::min(image.width() - 1, int(std::ceil(cx + r + 0.5)));
    const int y0 = std::max(0, int(std::floor(cy - r - 0.5)));
    const int y1 = std::min(image.height() - 1, int(std::ceil(cy + r + 0.5)));
    const int sa = qAlpha(premultipliedColour);
    const int sr = qRed(premultipliedColour);
    const int sg = qGreen(premultipliedColour);
    const int sb = qBlue(premultipliedColour);
    const double outer = (r + 0.5) * (r + 0.5);
    // For a radius up to 0.5 no pixel counts as fully covered by this shortcut. Squaring r − 0.5
    // would lose its sign, and r = 0.2 would fill out to a distance of 0.3, so −1 switches the
    // shortcut off.
    const double inner = r > 0.5 ? (r - 0.5) * (r - 0.5) : -1;
    for (int y = y0; y <= y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double dy = y + 0.5 - cy;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx;
            const double d2 = dx * dx + dy * dy;
            if (d2 >= outer)
                continue;
            // Full coverage inside r − 0.5; the ramp only on the rim.
            const int cover = d2 <= inner ? 256 : int(256 * std::clamp(r + 0.5 - std::sqrt(d2), 0.0, 1.0));
            if (cover == 0)
                continue;
            // Coverage runs to 256, not 255, so that the shift returns full coverage unchanged:
            // 255 × 256 >> 8 is 255. As a + keep is 255 and premultiplied channels do not exceed
            // their alpha, the sums below fit a byte.
            const int a = (sa * cover) >> 8;
            const int keep = 255 - a;
            const QRgb dst = line[x];
            line[x] = qRgba((sr * cover >> 8) + (qRed(dst) * keep + 127) / 255,
                            (sg * cover >> 8) + (qGreen(dst) * keep + 127) / 255,
                            (sb * cover >> 8) + (qBlue(dst) * keep + 127) / 255,
                            a + (qAlpha(dst) * keep + 127) / 255);
        }
    }
}

} // namespace

void paintOrbFrame(QPainter& painter, const OrbFrame& frame, double nominal, const QRectF& target,
                   bool dark) {
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || (frame.dots.empty() && frame.lines.empty())) {
        paintOrbFrameVector(painter, frame, nominal, target, dark);
        return;
    }
    const double side = std::min(target.width(), target.height());
    const QRectF deviceRect = device.mapRect(QRectF(target.topLeft(), QSizeF(side, side)));
    // Rounds outwards: a square from 10.25 to 30.25 gets the 21 pixels 10 to 30, and the offset
    // below keeps the 0.25 so the orb does not snap to the pixel grid.
    const QRect pixels = deviceRect.toAlignedRect();
    if (pixels.isEmpty() || pixels.width() > 8192 || pixels.height() > 8192)
        return;
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double scale = deviceRect.width() / nominal;
    const QPointF offset = deviceRect.topLeft() - QPointF(pixels.topLeft());
    if (!frame.lines.empty()) {
        // This painter must end before blendDisc writes to the pixels directly, and the lines must
        // be down before the dots cover them.
        QPainter lines(&image);
        OrbFrame onlyLines;
        onlyLines.lines = frame.lines;
        paintOrbFrameVector(lines, onlyLines, nominal,
                            QRectF(offset, QSizeF(deviceRect.width(), deviceRect.width())), dark);
    }
    for (const Dot& d : frame.dots) {
        const QColor c = orbColour(d.white, d.a, dark);
        blendDisc(image, offset.x() + d.x * scale, offset.y() + d.y * scale, d.r * scale,
                  qPremultiply(c.rgba()));
    }
    // Blit one image pixel per device pixel: the world transform that, followed by the painter's own
    // device mapping (pixel ratio, redirection), moves the image to `pixels` unscaled.
    bool invertible = false;
    const QTransform toDevice = painter.worldTransform().inverted(&invertible) * device;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible) {
        paintOrbFrameVector(painter, frame, nominal, target, dark);
        return;
    }
    painter.save();
    // Qt applies the left factor first. At a pixel ratio of 2 with pixels.left() at 10, the
    // image's left edge moves to 10, fromDevice makes that 5, and the device mapping brings it
    // back to 10.
    painter.setWorldTransform(QTransform::fromTranslate(pixels.left(), pixels.top()) * fromDevice);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

OrbTime orbTime(double presetSpeed, double viewSpeed, bool still, std::optional<double> frozenTime,
                double now) {
    // Speeds of 2 and 1.5 give a rate of 3: a still orb shows 1.8, a running one at now = 4 shows
    // 12.
    const double rate = presetSpeed * viewSpeed;
    if (frozenTime)
        return {*frozenTime, false};
    if (still)
        return {0.6 * rate, false};
    return {rate * now, true};
}

QByteArray orbSnapshotPng(OrbState state, OrbSize size, bool dark, double t, double scale) {
    const double nominal = rawValue(size);
    const double side = std::round(nominal * scale);
    // Written as a negation so that NaN fails too, before side is converted to int.
    if (!(side >= 1) || side > 16384)
        return {};
    QImage image(int(side), int(side), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Lets the painter below work in nominal units: at scale 2 a 64-unit orb fills 128 pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is encoded.
        QPainter painter(&image);
        paintOrbFrame(painter, orbFrame(state, size, t), nominal, QRectF(0, 0, nominal, nominal), dark);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace corvane::orb
