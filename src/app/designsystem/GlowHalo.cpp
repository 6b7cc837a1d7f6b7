#include "designsystem/GlowHalo.h"

#include "designsystem/AccessibilityRoles.h"
#include "designsystem/DevicePixelRatio.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/HaloTiming.h"
#include "designsystem/RowBands.h"
#include "designsystem/WindowTimeline.h"

#include <QConicalGradient>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace GlowHalo {

namespace {

// Pixels per point at which the halo is drawn before being scaled up: about three pixels per standard
// deviation of the blur is indistinguishable from full resolution.
qreal workingRatio(qreal blur, qreal deviceRatio) {
    const qreal sigma = blur / 2;
    if (sigma < 1)
        return deviceRatio;
    return std::clamp<qreal>(3.0 / sigma, 0.125, deviceRatio);
}

} // namespace

QList<QColor> gradientColours(const CorvanePalette& palette) {
    QList<QColor> colours;
    for (const RGBA& c : palette.glow)
        colours << toQColor(c);
    if (!colours.isEmpty())
        colours << colours.first();
    return colours;
}

QGradientStops clockwiseStops(const QList<QColor>& colours) {
    // QConicalGradient runs counter-clockwise; a clockwise gradient is its mirror.
    QGradientStops stops;
    const qsizetype n = colours.size();
    for (qsizetype i = n - 1; i >= 0; --i)
        stops << QGradientStop(n == 1 ? 0.0 : 1.0 - double(i) / double(n - 1), colours[i]);
    return stops;
}

double opacity(const GlowHaloStyle& style, const CorvanePalette& palette) {
    return style.opacity.value_or(palette.glowOpacity);
}

double angle(const GlowHaloStyle& style, const ThemeEnvironment& environment, double now) {
    const double period = HaloTiming::period(style.revolution, environment.palette.isDark);
    return HaloTiming::angle(now, period, environment.reducesMotion, environment.usesStaticBackdrop);
}

bool turns(const GlowHaloStyle& style, const ThemeEnvironment& environment) {
    const double period = HaloTiming::period(style.revolution, environment.palette.isDark);
    return HaloTiming::turns(period, environment.reducesMotion, environment.usesStaticBackdrop);
}

qreal spread(const GlowHaloStyle& style) {
    return GaussianShadow::extent(style.blur, {}).left();
}

void paint(QPainter& painter, const QRectF& rect, const GlowHaloStyle& style,
           const ThemeEnvironment& environment, double now, const std::optional<QRegion>& visible) {
    const QList<QColor> colours = gradientColours(environment.palette);
    const double alpha = opacity(style, environment.palette);
    if (colours.isEmpty() || rect.isEmpty() || alpha <= 0)
        return;
    const qreal ratio = workingRatio(style.blur, devicePixelRatio(painter));
    // The blurred shape in white: its alpha is the halo's coverage.
    const QImage mask =
        GaussianShadow::image(rect.size(), {style.radius, style.blur, {}, Qt::white, false}, ratio);
    const QPointF origin =
        rect.topLeft() + GaussianShadow::imageOrigin({style.radius, style.blur, {}, Qt::white, false});

    // The layer is painted in its own pixels: a painter does not honour an image ratio below 1.
    QImage layer = mask.copy();
    layer.setDevicePixelRatio(1);
    {
        // A covered halo is coloured only where it is seen, with the two pixels around that smooth scaling
        // reads, each part on its own and in bands (thin parts: Qt's threads cost more than they save). A
        // whole halo is one large fill that Qt's threads share.
        QRegion seen;
        if (visible) {
            for (const QRect& part : *visible)
                seen += QRectF((QPointF(part.topLeft()) - origin) * ratio, QSizeF(part.size()) * ratio)
                            .toAlignedRect()
                            .adjusted(-2, -2, 2, 2);
            seen &= layer.rect();
        }
        QPainter lp(&layer);
        lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        lp.scale(ratio, ratio);
        QConicalGradient gradient(rect.center() - origin, -angle(style, environment, now));
        gradient.setStops(clockwiseStops(colours));
        if (!visible)
            lp.fillRect(QRectF(QPointF(0, 0), QSizeF(layer.size()) / ratio), gradient);
        else
            for (const QRect& part : seen) {
                const QRectF area(QPointF(part.topLeft()) / ratio, QSizeF(part.size()) / ratio);
                RowBands::paint(lp, area, [&] { lp.fillRect(area, gradient); });
            }
    }
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(origin, QSizeF(layer.size()) / ratio);
    if (!visible) {
        painter.drawImage(target, layer);
    } else {
        // Each pixel is sampled where it lies whatever the clip, so the pieces meet as in one draw.
        const QRegion clip = painter.hasClipping() ? *visible & painter.clipRegion() : *visible;
        for (const QRect& part : clip)
            for (const QRectF& band : RowBands::bands(painter, part)) {
                painter.setClipRect(band & QRectF(part));
                painter.drawImage(target, layer);
            }
    }
    painter.restore();
}

} // namespace GlowHalo

GlowHaloView::GlowHaloView(const GlowHaloStyle& style, QWidget* parent)
    : ThemedWidget(parent), m_style(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void GlowHaloView::setStyle(const GlowHaloStyle& style) {
    if (style == m_style)
        return;
    m_style = style;
    update();
}

QRectF GlowHaloView::haloRect() const {
    const qreal s = GlowHalo::spread(m_style);
    return QRectF(rect()).adjusted(s, s, -s, -s);
}

void GlowHaloView::setCover(const GlassCard* card) {
    m_cover = card;
}

QRegion GlowHaloView::visibleRegion() const {
    QRegion visible(rect());
    if (m_cover && m_cover->window() == window())
        visible -= m_cover->opaqueRegion().translated(m_cover->mapTo(window(), QPoint()) -
                                                      mapTo(window(), QPoint()));
    return visible;
}

void GlowHaloView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion visible = visibleRegion();
    // A repaint of the card above reaches the halo too: only what it exposes of the halo is coloured.
    const QRegion exposed = visible & event->region();
    if (!exposed.isEmpty())
        GlowHalo::paint(painter, haloRect(), m_style, environment(), environment().now(),
                        exposed == QRegion(rect()) ? std::nullopt : std::optional(exposed));
    // Its next frame repaints what shows of it, not all that lies above it.
    if (GlowHalo::turns(m_style, environment()))
        WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval, visible);
}

} // namespace corvane
