#include "designsystem/GlassSurface.h"

#include "design/ContinuousCorners.h"
#include "designsystem/DevicePixelRatio.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"

#include <QCache>
#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane {

namespace GlassSurface {

namespace {
constexpr RGBA darkBase = RGBA::hex(0x23232F);  // (35, 35, 47)
constexpr RGBA lightBase = RGBA::hex(0xEEF1FB); // (238, 241, 251)
constexpr double shadowShare = 0.55;

ShadowSpec shadowSpec(const GlassStyle& style, const CorvanePalette& palette) {
    return {style.radius,
            style.shadowRadius,
            {0, style.shadowY},
            toQColor(style.shadow.value_or(shadowColour(palette))),
            true};
}

QBrush borderBrush(const QRectF& card, const GlassStyle& style, const CorvanePalette& palette) {
    if (style.stroke)
        return toQColor(*style.stroke);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setStops(borderStops(palette));
    return gradient;
}

// The border's pixels, drawn once per card size, style, colours and pixel ratio: pieces along the edges
// (pixel ratio 1, so that drawing one is a plain copy), each where it lies from the card's top-left corner
// in device pixels.
struct BorderPiece {
    QPoint at;
    QImage image;
};
using Border = QList<BorderPiece>;

QCache<QByteArray, Border>& borders() {
    // Cost in kilobytes: about 16 MB of borders before the least recently used goes.
    static QCache<QByteArray, Border> cache(16 * 1024);
    return cache;
}

qsizetype bytesOf(const Border& border) {
    qsizetype bytes = 0;
    for (const BorderPiece& piece : border)
        bytes += piece.image.sizeInBytes();
    return bytes;
}

// The border for `key`, made on a miss. The reference lasts until the next call.
template <typename Make> const Border& cached(const QByteArray& key, Make make) {
    if (const Border* hit = borders().object(key))
        return *hit;
    Border made = make();
    const qsizetype kb = std::max<qsizetype>(1, bytesOf(made) / 1024);
    if (kb > borders().maxCost()) { // larger than the whole cache: kept for this one paint only
        static Border oversized;
        oversized = std::move(made);
        return oversized;
    }
    borders().insert(key, new Border(std::move(made)), kb);
    return *borders().object(key);
}

QByteArray keyOf(char kind, QSizeF size, qreal radius, qreal dpr, const QList<QColor>& colours) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << qint8(kind) << size.width() << size.height() << radius << dpr;
    for (const QColor& c : colours)
        out << quint64(c.rgba64());
    return key;
}

// The card's border cut into the pieces that hold its pixels: a band along the top and another along the
// bottom, as high as the corners' curves reach (a continuous corner runs about 1.53 radii along each side),
// and between them a strip down each side that holds the one-point line. Each piece is stroked on its own
// with the painter moved, the gradient still spanning the whole card.
Border borderPieces(QSizeF size, const GlassStyle& style, const CorvanePalette& palette, qreal dpr) {
    const int width = int(std::ceil(size.width() * dpr));
    const int height = int(std::ceil(size.height() * dpr));
    const int band = int(std::ceil((1.6 * style.radius + 2) * dpr));
    const int line = int(std::ceil(2 * dpr)) + 1;
    // A card too short for two bands is one piece.
    const int y1 = 2 * band < height ? band : height;
    const int y2 = std::max(height - band, y1);
    // The bands run the card's whole width, and no edge of a piece crosses a corner's curve: the painter
    // then covers each pixel, and starts each run of the gradient, as it does in one whole image.
    const QList<QRect> areas{
        QRect(0, 0, width, y1),
        QRect(0, y2, width, height - y2),
        QRect(0, y1, std::min(line, width), y2 - y1),
        QRect(std::max(width - line, line), y1, width - std::max(width - line, line), y2 - y1),
    };
    const QRectF card(QPointF(0, 0), size);
    const QBrush brush = borderBrush(card, style, palette);
    Border border;
    for (const QRect& area : areas) {
        if (area.isEmpty())
            continue;
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate(-area.topLeft());
        p.scale(dpr, dpr);
        strokeInside(p, card, style.radius, brush);
        p.end();
        border.append({area.topLeft(), std::move(image)});
    }
    return border;
}

// Where the painter's origin lies in device pixels, when it maps points to them by the pixel ratio and a
// move only (no rotation, no scale of its own).
std::optional<QPointF> deviceOrigin(const QPainter& painter, qreal dpr) {
    const QTransform transform = painter.combinedTransform();
    if (transform.type() > QTransform::TxScale || !qFuzzyCompare(transform.m11(), dpr) ||
        !qFuzzyCompare(transform.m22(), dpr))
        return std::nullopt;
    return QPointF(transform.dx(), transform.dy());
}

// Maps the painter to whole device pixels for the scope, one unit a device pixel, its origin on the pixel
// where an image drawn with its top-left corner at `topLeft` (points) lands: the nearest one. Every layer
// of a card is placed on this one grid, so the layers meet as they would in one image.
class PixelGrid {
public:
    PixelGrid(QPainter& painter, QPointF origin, QPointF topLeft, qreal dpr) : m_painter(painter) {
        const QPointF pixel(qRound(origin.x() + topLeft.x() * dpr), qRound(origin.y() + topLeft.y() * dpr));
        painter.save();
        painter.scale(1 / dpr, 1 / dpr);
        painter.translate(pixel - origin);
    }
    ~PixelGrid() { m_painter.restore(); }
    PixelGrid(const PixelGrid&) = delete;
    PixelGrid& operator=(const PixelGrid&) = delete;

private:
    QPainter& m_painter;
};

// The colour the layers stack into where they cover a pixel whole, as the painter blends them, when it is
// opaque: that colour can be written at once.
std::optional<QColor> opaqueStack(const QList<RGBA>& fills) {
    if (fills.size() == 1) {
        const QColor colour = toQColor(fills.first());
        return colour.alpha() == 255 ? std::optional(colour) : std::nullopt;
    }
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    QPainter p(&pixel);
    for (const RGBA& fill : fills)
        p.fillRect(QRectF(0, 0, 1, 1), toQColor(fill));
    p.end();
    const QRgb stacked = reinterpret_cast<const QRgb*>(pixel.constScanLine(0))[0];
    return qAlpha(stacked) == 255 ? std::optional(QColor::fromRgb(stacked)) : std::nullopt;
}

// A tile of a translucent tint, premultiplied as a fill of it is, to copy over a card's inside: the painter
// blends image copies faster than fills, pixel for pixel alike. GUI thread only.
const QImage& tintTile(const QColor& colour) {
    static QCache<QRgba64, QImage> tiles(8);
    if (const QImage* hit = tiles.object(colour.rgba64()))
        return *hit;
    auto* tile = new QImage(256, 32, QImage::Format_ARGB32_Premultiplied);
    tile->fill(Qt::transparent);
    QPainter p(tile);
    p.fillRect(tile->rect(), colour);
    p.end();
    tiles.insert(colour.rgba64(), tile);
    return *tile;
}

// The pixels a continuous rounded rectangle of `device` (device pixels) covers whole: the cross between
// its corners, a pixel in from its edges.
QRegion coveredWhole(const QRectF& device, qreal cornerReach) {
    auto inner = [](qreal from, qreal to) {
        return std::pair<int, int>(int(std::ceil(from)) + 1, int(std::floor(to)) - 1);
    };
    const auto [left, right] = inner(device.left(), device.right());
    const auto [top, bottom] = inner(device.top(), device.bottom());
    const auto [straightLeft, straightRight] =
        inner(device.left() + cornerReach, device.right() - cornerReach);
    const auto [straightTop, straightBottom] =
        inner(device.top() + cornerReach, device.bottom() - cornerReach);
    QRegion region;
    if (straightLeft < straightRight && top < bottom)
        region += QRect(QPoint(straightLeft, top), QPoint(straightRight - 1, bottom - 1));
    if (left < right && straightTop < straightBottom)
        region += QRect(QPoint(left, straightTop), QPoint(right - 1, straightBottom - 1));
    return region;
}

// Fills the card's layers, `shape` in points, on a painter in device pixels. Layers that stack into an
// opaque colour write the card's inside with that colour at once, a plain fill; its antialiased edge gets
// every layer, as the stack of fills would draw it.
void fillLayers(QPainter& painter, const QRectF& shape, qreal radius, const QList<RGBA>& fills, qreal dpr) {
    if (fills.isEmpty())
        return;
    const QPainterPath path = continuousRoundedRect(shape, radius);
    auto fillEach = [&] {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        for (const RGBA& fill : fills)
            painter.fillPath(path, toQColor(fill));
        painter.restore();
    };
    const QRectF device(shape.topLeft() * dpr, shape.size() * dpr);
    const std::optional<QColor> opaque = opaqueStack(fills);
    const QRegion inside =
        opaque || fills.size() == 1
            ? coveredWhole(device, continuousCornerReach * std::max<qreal>(radius, 0) * dpr)
            : QRegion();
    if (inside.isEmpty()) {
        fillEach();
        return;
    }
    if (opaque) {
        for (const QRect& rect : inside)
            painter.fillRect(rect, *opaque);
    } else {
        const QImage& tile = tintTile(toQColor(fills.first()));
        for (const QRect& rect : inside)
            for (int y = rect.top(); y <= rect.bottom(); y += tile.height())
                for (int x = rect.left(); x <= rect.right(); x += tile.width()) {
                    const QRect part = QRect(x, y, tile.width(), tile.height()) & rect;
                    painter.drawImage(QRectF(part), tile, QRectF(QPointF(0, 0), part.size()));
                }
    }
    painter.save();
    painter.setClipRegion(QRegion(device.toAlignedRect().adjusted(-1, -1, 1, 1)) - inside, Qt::IntersectClip);
    fillEach();
    painter.restore();
}

} // namespace

Backdrop backdrop(const ThemeEnvironment& environment, bool compositorRunning) {
    if (environment.usesStaticBackdrop)
        return Backdrop::flat;
    return compositorRunning ? Backdrop::translucent : Backdrop::opaque;
}

RGBA staticBase(const CorvanePalette& palette) {
    return palette.isDark ? darkBase : lightBase;
}

QList<RGBA> backdropLayers(const GlassStyle& style, const CorvanePalette& palette, Backdrop backdrop) {
    const RGBA tint = style.fill.value_or(palette.glassFill);
    switch (backdrop) {
    case Backdrop::flat:
        return {staticBase(palette), tint};
    case Backdrop::translucent:
        return {tint};
    case Backdrop::opaque:
        return {tint.composited(palette.referenceBackdrop())};
    }
    return {tint};
}

RGBA shadowColour(const CorvanePalette& palette) {
    return palette.glassShadow.opacity(palette.glassShadow.alpha * shadowShare);
}

QGradientStops borderStops(const CorvanePalette& palette) {
    const RGBA bright = palette.glassStrokeBright;
    return {{0.0, toQColor(bright)},
            {0.38, toQColor(palette.glassStrokeDim)},
            {0.62, toQColor(palette.glassStrokeDim)},
            {1.0, toQColor(bright.opacity(bright.alpha * 0.75))}};
}

QMarginsF outset(const GlassStyle& style) {
    return GaussianShadow::extent(style.shadowRadius, {0, style.shadowY});
}

GlassStyle tileStyle(qreal radius) {
    return {radius, 14, 8, RGBA::white.opacity(0.62), RGBA::hex(0x1C1C3C, 0.14), RGBA::white.opacity(0.9)};
}

void paintBackground(QPainter& painter, const QRectF& card, const GlassStyle& style,
                     const CorvanePalette& palette, Backdrop backdrop) {
    if (card.isEmpty())
        return;
    const qreal dpr = devicePixelRatio(painter);
    const QList<RGBA> fills = backdropLayers(style, palette, backdrop);
    const ShadowSpec shadow = shadowSpec(style, palette);
    const std::optional<QPointF> origin = deviceOrigin(painter, dpr);
    if (!origin) {
        GaussianShadow::paint(painter, card, shadow);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        for (const RGBA& fill : fills)
            painter.fillPath(continuousRoundedRect(card, style.radius), toQColor(fill));
        painter.restore();
        return;
    }
    // The shadow's image and the card share one pixel grid, set by where the shadow's image lands.
    const QPointF shadowOrigin = shadow.color.alpha() > 0 ? GaussianShadow::imageOrigin(shadow) : QPointF();
    const PixelGrid grid(painter, *origin, card.topLeft() + shadowOrigin, dpr);
    GaussianShadow::paintOnPixelGrid(painter, {0, 0}, card.size(), shadow, dpr);
    fillLayers(painter, QRectF(-shadowOrigin, card.size()), style.radius, fills, dpr);
}

void paintBorder(QPainter& painter, const QRectF& card, const GlassStyle& style,
                 const CorvanePalette& palette) {
    if (card.isEmpty())
        return;
    const qreal dpr = devicePixelRatio(painter);
    QList<QColor> colours;
    if (style.stroke)
        colours << toQColor(*style.stroke);
    else
        for (const QGradientStop& stop : borderStops(palette))
            colours << stop.second;
    const Border& border = cached(keyOf(style.stroke ? 's' : 'g', card.size(), style.radius, dpr, colours),
                                  [&] { return borderPieces(card.size(), style, palette, dpr); });
    const std::optional<QPointF> origin = deviceOrigin(painter, dpr);
    if (!origin) {
        for (const BorderPiece& piece : border)
            painter.drawImage(
                QRectF(card.topLeft() + QPointF(piece.at) / dpr, QSizeF(piece.image.size()) / dpr),
                piece.image);
        return;
    }
    const PixelGrid grid(painter, *origin, card.topLeft(), dpr);
    for (const BorderPiece& piece : border)
        painter.drawImage(QRectF(piece.at, piece.image.size()), piece.image);
}

int cachedCount() {
    return int(borders().count());
}

void clearCache() {
    borders().clear();
}

} // namespace GlassSurface

namespace {

// Paints the card's border above the card's children and takes no clicks.
class GlassBorder : public QWidget {
public:
    explicit GlassBorder(GlassCard* card) : QWidget(card), m_card(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        GlassSurface::paintBorder(painter, m_card->cardRect(), m_card->style(),
                                  m_card->environment().palette);
    }

private:
    GlassCard* m_card;
};

} // namespace

GlassCard::GlassCard(const GlassStyle& style, QWidget* parent) : ThemedWidget(parent), m_style(style) {
    m_border = new GlassBorder(this);
    applyMargins();
}

void GlassCard::setStyle(const GlassStyle& style) {
    if (style == m_style)
        return;
    m_style = style;
    applyMargins();
    update();
    if (m_border)
        m_border->update();
}

void GlassCard::setContent(QWidget* content) {
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    if (!box) {
        box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    while (QLayoutItem* item = box->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    box->addWidget(content);
}

void GlassCard::setCompositorRunning(bool running) {
    if (running == m_compositorRunning)
        return;
    m_compositorRunning = running;
    update();
}

QRectF GlassCard::cardRect() const {
    return QRectF(contentsRect());
}

void GlassCard::applyMargins() {
    const QMarginsF room = GlassSurface::outset(m_style);
    setContentsMargins(int(std::ceil(room.left())), int(std::ceil(room.top())), int(std::ceil(room.right())),
                       int(std::ceil(room.bottom())));
}

void GlassCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    GlassSurface::paintBackground(painter, cardRect(), m_style, environment().palette,
                                  GlassSurface::backdrop(environment(), m_compositorRunning));
}

void GlassCard::resizeEvent(QResizeEvent* event) {
    if (m_border) {
        m_border->setGeometry(rect());
        m_border->raise();
    }
    ThemedWidget::resizeEvent(event);
}

bool GlassCard::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded && m_border)
        m_border->raise();
    return ThemedWidget::event(event);
}

} // namespace corvane
