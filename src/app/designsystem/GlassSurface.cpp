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
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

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

// A layer drawn once: its pixels (pixel ratio 1, so that drawing it is a plain copy) and where its
// top-left corner lies from the card's, in points.
struct Layer {
    QImage image;
    QPointF origin;
};

QCache<QByteArray, Layer>& layers() {
    // Cost in kilobytes: about 48 MB of cards before the least recently used goes.
    static QCache<QByteArray, Layer> cache(48 * 1024);
    return cache;
}

// The layer for `key`, made on a miss. The reference lasts until the next call.
template <typename Make> const Layer& cached(const QByteArray& key, Make make) {
    if (const Layer* hit = layers().object(key))
        return *hit;
    Layer made = make();
    const qsizetype kb = std::max<qsizetype>(1, made.image.sizeInBytes() / 1024);
    if (kb > layers().maxCost()) { // larger than the whole cache: kept for this one paint only
        static Layer oversized;
        oversized = std::move(made);
        return oversized;
    }
    layers().insert(key, new Layer(std::move(made)), kb);
    return *layers().object(key);
}

QByteArray keyOf(char kind, QSizeF size, qreal radius, qreal dpr, const QList<QColor>& colours,
                 const ShadowSpec& shadow = {}) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << qint8(kind) << size.width() << size.height() << radius << dpr << shadow.blur << shadow.offset.y()
        << quint64(shadow.color.rgba64());
    for (const QColor& c : colours)
        out << quint64(c.rgba64());
    return key;
}

QImage transparentImage(QSizeF logical, qreal dpr) {
    QImage image(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The shadow with the card's backdrop layers filled over it.
Layer backgroundLayer(QSizeF size, const GlassStyle& style, const QList<RGBA>& fills,
                      const ShadowSpec& shadow, qreal dpr) {
    Layer layer;
    QImage image = GaussianShadow::image(size, shadow, dpr);
    if (image.isNull()) {
        image = transparentImage(size, dpr);
    } else {
        image = image.copy(); // the shadow cache keeps its own
        layer.origin = GaussianShadow::imageOrigin(shadow);
    }
    image.setDevicePixelRatio(dpr);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = continuousRoundedRect(QRectF(-layer.origin, size), style.radius);
        for (const RGBA& fill : fills)
            p.fillPath(shape, toQColor(fill));
    }
    image.setDevicePixelRatio(1);
    layer.image = std::move(image);
    return layer;
}

Layer borderLayer(QSizeF size, const GlassStyle& style, const CorvanePalette& palette, qreal dpr) {
    QImage image = transparentImage(size, dpr);
    image.setDevicePixelRatio(dpr);
    {
        QPainter p(&image);
        const QRectF card(QPointF(0, 0), size);
        strokeInside(p, card, style.radius, borderBrush(card, style, palette));
    }
    image.setDevicePixelRatio(1);
    return {std::move(image), {}};
}

// Copies `source` of a layer (in its pixels) with its top-left corner at `topLeft` (in points). When the
// painter only moves and scales by the pixel ratio, the copy is done in device pixels, a plain blend with
// no resampling; otherwise the painter transforms it.
void drawLayer(QPainter& painter, QPointF topLeft, const QImage& image, qreal dpr, const QRect& source) {
    if (painter.combinedTransform().type() <= QTransform::TxTranslate) {
        painter.save();
        painter.scale(1 / dpr, 1 / dpr);
        const QPointF at = topLeft * dpr + QPointF(source.topLeft());
        painter.drawImage(QPointF(std::round(at.x()), std::round(at.y())), image, source);
        painter.restore();
    } else {
        painter.drawImage(QRectF(topLeft + QPointF(source.topLeft()) / dpr, QSizeF(source.size()) / dpr),
                          image, source);
    }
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
    QList<QColor> colours;
    for (const RGBA& fill : fills)
        colours << toQColor(fill);
    const Layer& layer = cached(keyOf('b', card.size(), style.radius, dpr, colours, shadow),
                                [&] { return backgroundLayer(card.size(), style, fills, shadow, dpr); });
    drawLayer(painter, card.topLeft() + layer.origin, layer.image, dpr, layer.image.rect());
}

void paintBorder(QPainter& painter, const QRectF& card, const GlassStyle& style,
                 const CorvanePalette& palette) {
    if (card.isEmpty())
        return;
    const qreal dpr = devicePixelRatio(painter);
    const QGradientStops stops = borderStops(palette);
    QList<QColor> colours;
    if (style.stroke)
        colours << toQColor(*style.stroke);
    else
        for (const QGradientStop& stop : stops)
            colours << stop.second;
    const Layer& layer = cached(keyOf(style.stroke ? 's' : 'g', card.size(), style.radius, dpr, colours),
                                [&] { return borderLayer(card.size(), style, palette, dpr); });
    // Only the bands along the edges hold pixels: the corners' curves (a continuous corner reaches about
    // 1.53 radii along each side) and the one-point line between them.
    const QImage& image = layer.image;
    const int band = std::min(int(std::ceil((1.6 * style.radius + 2) * dpr)), (image.height() + 1) / 2);
    const int side = std::min(int(std::ceil(2 * dpr)) + 1, (image.width() + 1) / 2);
    const int middle = image.height() - 2 * band;
    drawLayer(painter, card.topLeft(), image, dpr, QRect(0, 0, image.width(), band));
    drawLayer(painter, card.topLeft(), image, dpr, QRect(0, image.height() - band, image.width(), band));
    if (middle > 0) {
        drawLayer(painter, card.topLeft(), image, dpr, QRect(0, band, side, middle));
        drawLayer(painter, card.topLeft(), image, dpr, QRect(image.width() - side, band, side, middle));
    }
}

int cachedCount() {
    return int(layers().count());
}

void clearCache() {
    layers().clear();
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
