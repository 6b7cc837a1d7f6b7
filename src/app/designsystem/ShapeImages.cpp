/*
 * Each helper below serialises its inputs into a look key and passes it to paint() with a closure
 * that draws the shape. paint() adds size, pixel ratio and sub-pixel phase, then runs the closure
 * only when no matching image is held or when the painter gives no device corner. An input that
 * changes the pixels but is left out of the look would therefore bring back an image made for
 * another value. On a hit the work is one lookup and one or more image draws.
 */
#include "designsystem/ShapeImages.h"

#include "design/ContinuousCorners.h"
#include "design/SymbolIcon.h"
#include "designsystem/DevicePixelRatio.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/PixelGrid.h"
#include "designsystem/RowBands.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QLinearGradient>
#include <cmath>

namespace corvane::ShapeImages {

namespace {

// Cost in kilobytes: cards of a few widths and the buttons and caps of a panel fit many times over.
QCache<QByteArray, QImage>& images() {
    // The limit is 16 × 1024 KB, or 16 MB; at 4 bytes a pixel that holds about 4 million pixels.
    // QCache evicts the least recently used images when an insert would pass it.
    static QCache<QByteArray, QImage> cache(16 * 1024);
    return cache;
}

// Phases are kept to 1/64 of a pixel: finer shifts do not change an anti-aliased edge.
qreal phaseOf(qreal device) {
    // The 1e-9 keeps a coordinate such as 11.9999999999 from counting as pixel 11 with a phase
    // near 1. A corner at 10.26 gives 0.26 × 64 = 16.64, rounded to 17, so the phase is 17/64.
    const qreal phase = device - std::floor(device + 1e-9);
    return std::round(phase * 64) / 64;
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, const QByteArray& look, const Painting& painting,
           std::optional<std::pair<qreal, qreal>> rows) {
    if (rect.isEmpty())
        return;
    const qreal dpr = devicePixelRatio(painter);
    const std::optional<QPointF> corner = devicePoint(painter, rect.topLeft(), dpr);
    // Without a device corner there is no whole pixel to align an image to, so the closure draws
    // straight into the caller's painter, between save and restore because it may change hints,
    // pen and brush.
    if (!corner) {
        painter.save();
        if (rows)
            painter.setClipRect(
                QRectF(rect.left(), rect.top() + rows->first, rect.width(), rows->second - rows->first),
                Qt::IntersectClip);
        painting(painter, rect);
        painter.restore();
        return;
    }
    const QPointF phase(phaseOf(corner->x()), phaseOf(corner->y()));
    // Subtracting the rounded phase leaves nearly a whole number, so qRound only removes the
    // residue. A phase that rounded up to 1 still works: 10.995 gives phase 1 and pixel 10,
    // placing the shape at 11.
    const QPoint pixel(qRound(corner->x() - phase.x()), qRound(corner->y() - phase.y()));

    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        // The position enters only through the phase, so equal shapes at different places share
        // one image.
        out << look << rect.width() << rect.height() << dpr << phase.x() << phase.y();
    }
    const QImage* image = images().object(key);
    if (!image) {
        // The phase shifts the shape right and down inside the image, so it is added before
        // rounding up: 20 points at ratio 1.5 with phase 0.5 need 31 pixels, not 30.
        QImage made(int(std::ceil(phase.x() + rect.width() * dpr)),
                    int(std::ceil(phase.y() + rect.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        {
            QPainter p(&made);
            p.translate(phase);
            p.scale(dpr, dpr);
            // The closure gets a rectangle at the origin, not `rect`, so it must place everything
            // relative to its argument.
            painting(p, QRectF(QPointF(0, 0), rect.size()));
        }
        // Small images round down to 0 KB; the floor of 1 makes each of them count towards the
        // limit.
        const qsizetype kb = std::max<qsizetype>(1, made.sizeInBytes() / 1024);
        // QCache deletes an object at once when its cost exceeds the maximum, so inserting it
        // would leave nothing to look up below.
        if (kb > images().maxCost()) { // larger than the whole cache: drawn once, not kept
            const PixelGrid grid(painter, pixel, dpr);
            painter.drawImage(QPointF(0, 0), made);
            return;
        }
        // The cache owns the image from here. The pointer stays valid through the drawing because
        // nothing is inserted before it ends.
        images().insert(key, new QImage(std::move(made)), kb);
        image = images().object(key);
    }
    // The rows drawn are cut by a clip, on the device rows where the painter cuts any rectangle; only the
    // image's rows around them are drawn.
    auto drawRows = [&](const QRectF& clip) {
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        const qreal top = clip.top() - rect.top();
        const qreal bottom = clip.bottom() - rect.top();
        // One spare row on each side leaves the exact cut to the clip. With the corner at 10.25,
        // pixel 10 and ratio 2, a band from 5 to 8 points takes image rows 9 up to 18.
        const int from =
            std::clamp(int(std::floor(corner->y() + top * dpr)) - pixel.y() - 1, 0, image->height());
        const int to =
            std::clamp(int(std::ceil(corner->y() + bottom * dpr)) - pixel.y() + 1, from, image->height());
        {
            const PixelGrid grid(painter, pixel, dpr);
            painter.drawImage(QPointF(0, from), *image, QRectF(0, from, image->width(), to - from));
        }
        painter.restore();
    };
    if (rows) {
        drawRows(QRectF(rect.left(), rect.top() + rows->first, rect.width(), rows->second - rows->first));
        return;
    }
    // A tall shape (a scroll thumb) is drawn in bands, as one draw would hand it to Qt's thread pool.
    const QList<QRectF> bands = RowBands::bands(painter, rect);
    if (bands.size() == 1) {
        const PixelGrid grid(painter, pixel, dpr);
        painter.drawImage(QPointF(0, 0), *image);
        return;
    }
    for (const QRectF& band : bands)
        drawRows(band);
}

void paintRounded(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill,
                  std::optional<QColor> stroke) {
    // Shared by the cached and the in-place route so that both give the same shape; the stroke
    // comes last, over the fill.
    auto draw = [radius, stroke](QPainter& p, const QRectF& r, const QBrush& brush) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(continuousRoundedRect(r, radius), brush);
        if (stroke)
            strokeInside(p, r, radius, *stroke);
    };
    QByteArray look;
    QDataStream out(&look, QIODevice::WriteOnly);
    // The leading letter keeps the looks of the three helpers apart. The flag separates no stroke
    // from a fully transparent one, whose colour value could be the same.
    out << qint8('r') << radius << bool(stroke) << quint64(stroke ? stroke->rgba64() : QRgba64());
    if (fill.style() == Qt::SolidPattern) {
        out << quint64(fill.color().rgba64());
    } else if (fill.style() == Qt::LinearGradientPattern && fill.transform().isIdentity()) {
        // The gradient's line is kept from the shape's corner.
        const auto* gradient = static_cast<const QLinearGradient*>(fill.gradient());
        // A gradient from y 100 to 130 in a rectangle whose top is 100 is stored as 0 to 30, so
        // the same button further down finds the same image.
        out << (gradient->start() - rect.topLeft()) << (gradient->finalStop() - rect.topLeft())
            << qint8(gradient->spread()) << qint8(gradient->coordinateMode());
        for (const QGradientStop& stop : gradient->stops())
            out << stop.first << quint64(stop.second.rgba64());
    } else {
        painter.save();
        draw(painter, rect, fill);
        painter.restore();
        return;
    }
    paint(painter, rect, look, [&](QPainter& p, const QRectF& r) {
        QBrush moved = fill;
        // The gradient's points are in the caller's coordinates, so the brush moves with the
        // shape: for a rectangle at x 40 drawn at 0 it shifts by -40. Drawn in place, the shift is
        // zero.
        moved.setTransform(QTransform::fromTranslate(r.left() - rect.left(), r.top() - rect.top()));
        draw(p, r, moved);
    });
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
    QByteArray look;
    QDataStream(&look, QIODevice::WriteOnly) << qint8('p') << quint64(fill.rgba64());
    paint(painter, rect, look, [&fill](QPainter& p, const QRectF& r) {
        // The radius comes from the size, which paint() already keys, so the look needs only the
        // colour.
        const qreal radius = std::min(r.width(), r.height()) / 2;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
    });
}

void paintSymbol(QPainter& painter, QStringView name, QPointF centre, double pointSize, QFont::Weight weight,
                 const QColor& colour) {
    QByteArray look;
    {
        QDataStream out(&look, QIODevice::WriteOnly);
        out << qint8('y') << name.toString() << pointSize << int(weight) << quint64(colour.rgba64());
    }
    // Room around the symbol's square for outlines that reach past it.
    const qreal reach = SymbolIcon::side(pointSize) / 2 + 2;
    // A symbol side of 16 gives a reach of 10 and a 20-point square. The closure takes the centre
    // from its own rectangle, which holds both in the image and in place.
    paint(painter, QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), look,
          [&](QPainter& p, const QRectF& r) {
              p.setRenderHint(QPainter::Antialiasing);
              SymbolIcon::paint(p, name, r.center(), pointSize, weight, colour);
          });
}

int cachedCount() {
    return int(images().count());
}

void clearCache() {
    images().clear();
}

} // namespace corvane::ShapeImages
