#include "designsystem/GlassSurface.h"

#include "design/ContinuousCorners.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace corvane {

namespace GlassSurface {

namespace {
constexpr RGBA darkBase = RGBA::hex(0x23232F);  // (35, 35, 47)
constexpr RGBA lightBase = RGBA::hex(0xEEF1FB); // (238, 241, 251)
constexpr double shadowShare = 0.55;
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

void paintBackground(QPainter& painter, const QRectF& card, const GlassStyle& style,
                     const CorvanePalette& palette, Backdrop backdrop) {
    GaussianShadow::paint(
        painter, card,
        {style.radius, style.shadowRadius, {0, style.shadowY}, toQColor(shadowColour(palette)), true});
    const QPainterPath shape = continuousRoundedRect(card, style.radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const RGBA& layer : backdropLayers(style, palette, backdrop))
        painter.fillPath(shape, toQColor(layer));
    painter.restore();
}

void paintBorder(QPainter& painter, const QRectF& card, const GlassStyle& style,
                 const CorvanePalette& palette) {
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setStops(borderStops(palette));
    strokeInside(painter, card, style.radius, gradient);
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
