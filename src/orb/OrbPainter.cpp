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
    const int g = int(std::round(255 * v));
    QColor colour(g, g, g);
    colour.setAlphaF(float(std::clamp(std::isnan(a) ? 0.0 : a, 0.0, 1.0)));
    return colour;
}

void paintOrbFrame(QPainter& painter, const OrbFrame& frame, double nominal, const QRectF& target,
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
    painter.setPen(Qt::NoPen);
    for (const Dot& d : frame.dots) {
        painter.setBrush(orbColour(d.white, d.a, dark));
        painter.drawEllipse(QPointF(d.x, d.y), d.r, d.r);
    }
    painter.restore();
}

OrbTime orbTime(double presetSpeed, double viewSpeed, bool still, std::optional<double> frozenTime,
                double now) {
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
    if (!(side >= 1) || side > 16384)
        return {};
    QImage image(int(side), int(side), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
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
