#include "designsystem/GlassSurface.h"

#include "design/ContinuousCorners.h"
#include "designsystem/DevicePixelRatio.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/PixelGrid.h"

#include <QCache>
#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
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

QByteArray shadowKey(const ShadowSpec& shadow) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << shadow.blur << shadow.offset.y() << quint64(shadow.color.rgba64());
    return key;
}

QBrush borderBrush(const QRectF& card, const GlassStyle& style, const CorvanePalette& palette) {
    if (style.stroke)
        return toQColor(*style.stroke);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setStops(borderStops(palette));
    return gradient;
}

// Pixels drawn once: images (pixel ratio 1, so that drawing one is a plain copy), each where it lies from
// the top-left corner of what they make up, in device pixels.
struct Piece {
    QPoint at;
    QImage image;
    QList<QRect> shown; // the parts of `image` that hold anything (none: all of it)
};
using Pieces = QList<Piece>;

QCache<QByteArray, Pieces>& layers() {
    // Cost in kilobytes: about 24 MB of borders and small cards before the least recently used goes.
    static QCache<QByteArray, Pieces> cache(24 * 1024);
    return cache;
}

qsizetype bytesOf(const Pieces& pieces) {
    qsizetype bytes = 0;
    for (const Piece& piece : pieces)
        bytes += piece.image.sizeInBytes();
    return bytes;
}

// The pieces for `key`, made on a miss. The reference lasts until the next call.
template <typename Make> const Pieces& cached(const QByteArray& key, Make make) {
    if (const Pieces* hit = layers().object(key))
        return *hit;
    Pieces made = make();
    const qsizetype kb = std::max<qsizetype>(1, bytesOf(made) / 1024);
    if (kb > layers().maxCost()) { // larger than the whole cache: kept for this one paint only
        static Pieces oversized;
        oversized = std::move(made);
        return oversized;
    }
    layers().insert(key, new Pieces(std::move(made)), kb);
    return *layers().object(key);
}

QByteArray keyOf(char kind, QSizeF size, qreal radius, qreal dpr, const QList<QColor>& colours,
                 const QByteArray& shadow = {}) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << qint8(kind) << size.width() << size.height() << radius << dpr << shadow;
    for (const QColor& c : colours)
        out << quint64(c.rgba64());
    return key;
}

// A band across the card holds its corners' curves within `corner` pixels of its ends and, between them,
// only the few rows of the straight edge: the parts that hold anything, so that drawing the band does not
// blend its transparent middle. Nothing for a piece too narrow to gain from it.
QList<QRect> shownParts(const QImage& image, int corner) {
    const int width = image.width(), height = image.height();
    if (width < 2 * corner + 64)
        return {};
    auto holdsAnything = [&](int y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        return std::any_of(line + corner, line + width - corner, [](QRgb pixel) { return pixel != 0; });
    };
    int first = 0, last = height - 1;
    while (first < height && !holdsAnything(first))
        ++first;
    while (last > first && !holdsAnything(last))
        --last;
    QList<QRect> parts{QRect(0, 0, corner, height), QRect(width - corner, 0, corner, height)};
    if (first < height)
        parts.append(QRect(corner, first, width - 2 * corner, last - first + 1));
    return parts;
}

// The card's border cut into the pieces that hold its pixels: a band along the top and another along the
// bottom, as high as the corners' curves reach (a continuous corner runs about 1.53 radii along each side),
// and between them a strip down each side that holds the one-point line. Each piece is stroked on its own
// with the painter moved, the gradient still spanning the whole card.
Pieces borderPieces(QSizeF size, const GlassStyle& style, const CorvanePalette& palette, qreal dpr) {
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
    Pieces border;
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
        QList<QRect> shown = shownParts(image, band);
        border.append({area.topLeft(), std::move(image), std::move(shown)});
    }
    return border;
}

// The card's backdrop layers filled over its shadow's image (`shadow`, or a transparent image of `size`
// points when it has none), the card at `shape` in the image's points.
QImage backgroundLayer(QImage shadow, QSizeF size, const QRectF& shape, qreal radius,
                       const QList<RGBA>& fills, qreal dpr) {
    QImage image = shadow.isNull()
                       ? QImage(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)),
                                QImage::Format_ARGB32_Premultiplied)
                       : shadow.copy(); // the shadow cache keeps its own
    if (shadow.isNull())
        image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = continuousRoundedRect(shape, radius);
        for (const RGBA& fill : fills)
            p.fillPath(path, toQColor(fill));
    }
    image.setDevicePixelRatio(1);
    return image;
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

GaussianShadow::LeftMiddle paintBackground(QPainter& painter, const QRectF& card, const GlassStyle& style,
                                           const CorvanePalette& palette, Backdrop backdrop,
                                           const QRegion& leave) {
    if (card.isEmpty())
        return {};
    const qreal dpr = devicePixelRatio(painter);
    const QList<RGBA> fills = backdropLayers(style, palette, backdrop);
    const ShadowSpec shadow = shadowSpec(style, palette);
    // The card lies on the pixel grid of its shadow's image.
    const QPointF shadowOrigin = shadow.color.alpha() > 0 ? GaussianShadow::imageOrigin(shadow) : QPointF();
    const std::optional<QPointF> corner = devicePoint(painter, card.topLeft() + shadowOrigin, dpr);
    if (!corner) {
        GaussianShadow::paint(painter, card, shadow);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        for (const RGBA& fill : fills)
            painter.fillPath(continuousRoundedRect(card, style.radius), toQColor(fill));
        painter.restore();
        return {};
    }
    const PixelGrid grid(painter, corner->toPoint(), dpr);
    QList<QColor> colours;
    for (const RGBA& fill : fills)
        colours << toQColor(fill);
    if (std::optional<GaussianShadow::ShadowPieces> pieces =
            GaussianShadow::pieces(card.size(), shadow, dpr)) {
        // A small card with the same corners, its layers filled over its shadow, cut into the large one's
        // pieces: kept per look, whatever the size.
        const Pieces& small = cached(keyOf('c', {}, style.radius, dpr, colours, pieces->key), [&] {
            return Pieces{{{},
                           backgroundLayer(pieces->source, {}, QRectF(-shadowOrigin, pieces->sourceShape),
                                           style.radius, fills, dpr),
                           {}}};
        });
        pieces->source = small.first().image;
        const QPoint origin = corner->toPoint();
        GaussianShadow::LeftMiddle left =
            GaussianShadow::paintPieces(painter, {0, 0}, *pieces, leave.translated(-origin));
        left.pixels.translate(origin);
        return left;
    }
    const Pieces& whole = cached(keyOf('b', card.size(), style.radius, dpr, colours, shadowKey(shadow)), [&] {
        return Pieces{{{},
                       backgroundLayer(GaussianShadow::image(card.size(), shadow, dpr), card.size(),
                                       QRectF(-shadowOrigin, card.size()), style.radius, fills, dpr),
                       {}}};
    });
    const QImage& image = whole.first().image;
    painter.drawImage(QRectF(QPointF(0, 0), image.size()), image, image.rect());
    return {};
}

QRgb blendOver(QRgb under, const QColor& over) {
    // Kept: the panes of a card ask for the same few colours in every frame.
    static QRgb lastUnder = 0;
    static QRgb lastOver = 0;
    static QRgb last = 0;
    if (under == lastUnder && over.rgba() == lastOver && last != 0)
        return last;
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(under);
    {
        QPainter painter(&pixel);
        painter.fillRect(QRect(0, 0, 1, 1), over);
    }
    lastUnder = under;
    lastOver = over.rgba();
    last = reinterpret_cast<const QRgb*>(pixel.constScanLine(0))[0];
    return last;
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
    const Pieces& border = cached(keyOf(style.stroke ? 's' : 'g', card.size(), style.radius, dpr, colours),
                                  [&] { return borderPieces(card.size(), style, palette, dpr); });
    const std::optional<QPointF> corner = devicePoint(painter, card.topLeft(), dpr);
    if (!corner) {
        for (const Piece& piece : border)
            painter.drawImage(
                QRectF(card.topLeft() + QPointF(piece.at) / dpr, QSizeF(piece.image.size()) / dpr),
                piece.image);
        return;
    }
    const PixelGrid grid(painter, corner->toPoint(), dpr);
    for (const Piece& piece : border) {
        if (piece.shown.isEmpty())
            painter.drawImage(QRectF(piece.at, piece.image.size()), piece.image);
        for (const QRect& part : piece.shown)
            painter.drawImage(QRectF(piece.at + part.topLeft(), part.size()), piece.image, QRectF(part));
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

namespace {

// The whole units (points or pixels) that lie inside `r`; empty when none does.
QRect wholeUnitsInside(const QRectF& r) {
    const QPoint topLeft(int(std::ceil(r.left())), int(std::ceil(r.top())));
    const QPoint end(int(std::floor(r.right())), int(std::floor(r.bottom())));
    return end.x() > topLeft.x() && end.y() > topLeft.y() ? QRect(topLeft, end - QPoint(1, 1)) : QRect();
}

} // namespace

QRegion GlassCard::opaqueRegion() const {
    if (!isVisible())
        return {};
    for (const QWidget* w = this; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->graphicsEffect())
            return {};
    const ThemeEnvironment& env = environment();
    const QList<RGBA> layers =
        GlassSurface::backdropLayers(m_style, env.palette, GlassSurface::backdrop(env, m_compositorRunning));
    if (std::none_of(layers.begin(), layers.end(), [](const RGBA& layer) { return layer.alpha >= 1; }))
        return {};
    // The corners' curves reach about 1.53 radii along each side; a point more keeps clear of the
    // anti-aliased edge at any pixel ratio.
    const QRectF inside = cardRect().adjusted(1, 1, -1, -1);
    const qreal reach = std::ceil(1.6 * m_style.radius + 1);
    return QRegion(wholeUnitsInside(inside.adjusted(0, reach, 0, -reach))) +
           QRegion(wholeUnitsInside(inside.adjusted(reach, 0, -reach, 0)));
}

void GlassCard::applyMargins() {
    const QMarginsF room = GlassSurface::outset(m_style);
    setContentsMargins(int(std::ceil(room.left())), int(std::ceil(room.top())), int(std::ceil(room.right())),
                       int(std::ceil(room.bottom())));
}

void GlassCard::setLeavesPanes(bool leaves) {
    if (leaves == m_leavesPanes)
        return;
    m_leavesPanes = leaves;
    update();
}

QHash<const QWidget*, QRegion> GlassCard::panePixels(const QPainter& painter) const {
    QHash<const QWidget*, QRegion> panes;
    const qreal dpr = corvane::devicePixelRatio(painter);
    for (const QWidget* widget : findChildren<QWidget*>()) {
        const auto* pane = dynamic_cast<const GlassPane*>(widget);
        if (!pane || !widget->isVisibleTo(this))
            continue;
        const std::optional<QRectF> fill = pane->paneFill();
        if (!fill)
            continue;
        // Up to this card, in its coordinates, cut to what the widgets between show of it.
        QRectF area = *fill;
        const QWidget* w = widget;
        for (; w && w != this; w = w->parentWidget()) {
            if (w->graphicsEffect() || w->isWindow() ||
                (w != widget && (w->autoFillBackground() || dynamic_cast<const GlassPane*>(w) ||
                                 qobject_cast<const GlassCard*>(w))))
                break;
            area = area.intersected(QRectF(w->rect())).translated(w->pos());
        }
        if (w != this || area.isEmpty())
            continue;
        const std::optional<QPointF> from = devicePoint(painter, area.topLeft(), dpr);
        const std::optional<QPointF> to = devicePoint(painter, area.bottomRight(), dpr);
        if (!from || !to)
            return {};
        // Whole device pixels, a pixel clear of the rectangle's edges whatever the rounding of its fill.
        if (const QRect pixels = wholeUnitsInside(QRectF(*from, *to).adjusted(1, 1, -1, -1));
            !pixels.isEmpty())
            panes.insert(widget, QRegion(pixels));
    }
    return panes;
}

void GlassCard::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    m_left.clear();
    m_leftOn = paintTarget(painter);
    // The halo's frames repaint only the ring around the card: no pane to look for there.
    const int corner = int(std::ceil(m_style.radius));
    const bool middleShown =
        event->region().intersects(contentsRect().adjusted(corner, corner, -corner, -corner));
    const QHash<const QWidget*, QRegion> panes =
        m_leavesPanes && middleShown ? panePixels(painter) : QHash<const QWidget*, QRegion>();
    QRegion leave;
    for (const QRegion& pixels : panes)
        leave += pixels;
    const GaussianShadow::LeftMiddle left =
        GlassSurface::paintBackground(painter, cardRect(), m_style, environment().palette,
                                      GlassSurface::backdrop(environment(), m_compositorRunning), leave);
    if (left.pixels.isEmpty())
        return;
    for (auto pane = panes.begin(); pane != panes.end(); ++pane)
        if (const QRegion pixels = pane.value().intersected(left.pixels); !pixels.isEmpty())
            m_left.insert(pane.key(), pixels);
    m_leftColour = left.colour;
}

std::optional<GaussianShadow::LeftMiddle> GlassCard::leftTo(const QWidget* pane, const QPainter& painter) {
    const QPaintDevice* device = paintTarget(painter);
    for (const QWidget* w = pane->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const auto* card = qobject_cast<const GlassCard*>(w);
        if (!card)
            continue;
        const auto left = card->m_left.constFind(pane);
        if (!device || device != card->m_leftOn || left == card->m_left.cend())
            return std::nullopt;
        return GaussianShadow::LeftMiddle{*left, card->m_leftColour};
    }
    return std::nullopt;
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
