#pragma once

#include "design/RGBA.h"
#include "design/ThemeEnvironment.h"
#include "support/RenderOutput.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace corvane::test {

// Offscreen renders at pixel ratio 2, read back in points.
inline QImage renderWidget(QWidget& widget, qreal dpr = 2, QColor background = Qt::transparent) {
    widget.ensurePolished();
    QImage image(widget.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// A transparent image of `size` points at `dpr` to draw on; with `picture`, a gradient to blend over.
inline QImage canvas(QSize size, qreal dpr, bool picture = false) {
    QImage out(size * dpr, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    if (picture) {
        QPainter p(&out);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor(250, 120, 20));
        gradient.setColorAt(1, QColor(20, 90, 200, 160));
        p.fillRect(QRectF(QPointF(0, 0), size), gradient);
    }
    return out;
}

inline QColor colourAt(const QImage& image, QPointF point) {
    const qreal dpr = image.devicePixelRatio();
    return QColor::fromRgba(image.pixel(int(point.x() * dpr), int(point.y() * dpr)));
}

// An opaque token colour as drawn, for comparisons with a tolerance of `slack` per channel.
inline bool near(QColor actual, QColor expected, int slack = 2) {
    return std::abs(actual.red() - expected.red()) <= slack &&
           std::abs(actual.green() - expected.green()) <= slack &&
           std::abs(actual.blue() - expected.blue()) <= slack &&
           std::abs(actual.alpha() - expected.alpha()) <= slack;
}

// The largest difference of one channel between two renders of the same size.
inline int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                std::abs(qBlue(pa) - qBlue(pb)), std::abs(qAlpha(pa) - qAlpha(pb))});
        }
    return largest;
}

inline QColor opaque(const RGBA& colour) {
    return toQColor(colour.opacity(1));
}

// A still environment (flat glass, no motion) in a palette, on a manual clock.
inline ThemeEnvironment stillEnvironment(const CorvanePalette& palette, double now = 0) {
    ThemeEnvironment environment;
    environment.palette = palette;
    environment.usesStaticBackdrop = true;
    environment.clock = std::make_shared<ManualAnimationClock>(now);
    return environment;
}

inline const char* paletteName(const CorvanePalette& palette) {
    return palette.isDark ? "graphite" : "givre";
}

} // namespace corvane::test
