#include "designsystem/GaussianShadow.h"

#include "design/ContinuousCorners.h"
#include "designsystem/DevicePixelRatio.h"
#include "design/GaussianBlur.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace corvane::GaussianShadow {

namespace {

// Room beyond the shape that holds the whole Gaussian (three standard deviations).
qreal padding(qreal blur) {
    return std::ceil(1.5 * std::max<qreal>(blur, 0)) + 1;
}

QCache<QByteArray, QImage>& cache() {
    // Cost in kilobytes: about 64 MB of shadows before the least recently used goes.
    static QCache<QByteArray, QImage> images(64 * 1024);
    return images;
}

QByteArray keyOf(QSizeF size, const ShadowSpec& spec, qreal dpr) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << size.width() << size.height() << spec.cornerRadius << spec.blur << spec.offset.x()
        << spec.offset.y() << quint64(spec.color.rgba64()) << spec.outsideOnly << dpr;
    return key;
}

QImage render(QSizeF shapeSize, const ShadowSpec& spec, qreal dpr) {
    const qreal pad = padding(spec.blur);
    const QSizeF logical(shapeSize.width() + 2 * pad, shapeSize.height() + 2 * pad);
    const QSize pixels(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)));
    const QRectF shape(QPointF(pad, pad), shapeSize);

    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(continuousRoundedRect(shape, spec.cornerRadius), Qt::black);
    }
    gaussianBlur(mask, spec.blur / 2 * dpr);

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(spec.color);
    QPainter p(&shadow);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    if (spec.outsideOnly) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(continuousRoundedRect(shape.translated(-spec.offset), spec.cornerRadius), Qt::black);
    }
    p.end();
    shadow.setDevicePixelRatio(dpr);
    return shadow;
}

} // namespace

QMarginsF extent(qreal blur, QPointF offset) {
    const qreal reach = 1.5 * std::max<qreal>(blur, 0);
    auto side = [](qreal v) { return std::max<qreal>(0, v); };
    return {side(reach - offset.x()), side(reach - offset.y()), side(reach + offset.x()),
            side(reach + offset.y())};
}

QPointF imageOrigin(const ShadowSpec& spec) {
    const qreal pad = padding(spec.blur);
    return spec.offset - QPointF(pad, pad);
}

QImage image(QSizeF shapeSize, const ShadowSpec& spec, qreal devicePixelRatio) {
    if (shapeSize.isEmpty() || spec.color.alpha() == 0)
        return {};
    const QByteArray key = keyOf(shapeSize, spec, devicePixelRatio);
    if (QImage* hit = cache().object(key))
        return *hit;
    QImage made = render(shapeSize, spec, devicePixelRatio);
    const qsizetype kb = std::max<qsizetype>(1, made.sizeInBytes() / 1024);
    cache().insert(key, new QImage(made), kb);
    return made;
}

void paint(QPainter& painter, const QRectF& shape, const ShadowSpec& spec) {
    const QImage shadow = image(shape.size(), spec, devicePixelRatio(painter));
    if (!shadow.isNull())
        painter.drawImage(shape.topLeft() + imageOrigin(spec), shadow);
}

int cachedCount() {
    return int(cache().count());
}

void clearCache() {
    cache().clear();
}

} // namespace corvane::GaussianShadow
