#pragma once

#include "design/RGBA.h"
#include "design/ThemeEnvironment.h"
#include "designsystem/ThemedWidget.h"

#include <QMarginsF>
#include <QRectF>
#include <QRegion>
#include <optional>

class QPainter;

namespace corvane {

// The frosted card that panels, pills, toasts and window tiles sit on, painted from back to front:
//   shadow (outside the card only) → backdrop → tint → [content] → 1-pt diagonal gradient border.
// There is no live blur of what lies behind a window on X11, so the backdrop is one of three:
//   flat        still renders: the palette's static base colour under the tint;
//   translucent a compositor runs: the tint alone, over whatever the desktop shows;
//   opaque      no compositor: the tint composited over the palette's reference backdrop.
struct GlassStyle {
    qreal radius = 0;
    qreal shadowRadius = 0;
    qreal shadowY = 0;
    std::optional<RGBA> fill;                  // the tint; absent: the palette's glassFill
    std::optional<RGBA> shadow = std::nullopt; // absent: shadowColour(palette)
    std::optional<RGBA> stroke = std::nullopt; // one colour; absent: the palette's diagonal gradient

    bool operator==(const GlassStyle&) const = default;
};

namespace GlassSurface {

enum class Backdrop { flat, translucent, opaque };

// Flat whenever the environment renders a still picture, else by the compositor.
Backdrop backdrop(const ThemeEnvironment& environment, bool compositorRunning);
// What fills the card: the tint, or the colours under it (base first) for the flat and opaque cases.
QList<RGBA> backdropLayers(const GlassStyle& style, const CorvanePalette& palette, Backdrop backdrop);
// The static base colour of a still card.
RGBA staticBase(const CorvanePalette& palette);
// The shadow's colour: glassShadow at 0.55 of its opacity.
RGBA shadowColour(const CorvanePalette& palette);
// The border's gradient stops, top-left (0) to bottom-right (1).
QGradientStops borderStops(const CorvanePalette& palette);
// Room the shadow needs around the card.
QMarginsF outset(const GlassStyle& style);
// The light tile of the settings and progress windows: white at 0.62, a shadow of #1C1C3C at 0.14
// (radius 14, 8 down) and a border of white at 0.9.
GlassStyle tileStyle(qreal radius);

// Draws what lies behind the content (shadow, backdrop) and, separately, the border over it, at a cost
// that does not grow with the card's area beyond copying it, whether the card has a new size or not. A
// large card is drawn in pieces of a small card with the same corners, its layers filled over its shadow
// (GaussianShadow::pieces), kept per look whatever the size; a small card is kept whole per size; the
// border is drawn from images of the bands that hold it, made once per card size. These live in a
// process-wide cache (GUI thread only). With a painter that merely moves, every piece lies on the device
// pixel grid of the shadow's image.
void paintBackground(QPainter& painter, const QRectF& card, const GlassStyle& style,
                     const CorvanePalette& palette, Backdrop backdrop);
void paintBorder(QPainter& painter, const QRectF& card, const GlassStyle& style,
                 const CorvanePalette& palette);

// Cached cards and borders right now (the small shadows are GaussianShadow's); tests check that repeated
// paints reuse them.
int cachedCount();
void clearCache();

} // namespace GlassSurface

// A widget that is a glass card around its layout. The card fills contentsRect(); the contents margins
// hold the shadow's room (GlassSurface::outset), so give the card's children a layout on this widget and
// the card takes their size. The content is not clipped; the border is painted over the children by a
// transparent overlay that lets clicks through, and clicks on the shadow reach the widget behind.
// setContent() does this for one content widget; a layout of one's own should have zero margins.
class GlassCard : public ThemedWidget {
    Q_OBJECT
public:
    explicit GlassCard(const GlassStyle& style, QWidget* parent = nullptr);

    const GlassStyle& style() const { return m_style; }
    void setStyle(const GlassStyle& style);
    // Puts `content` in the card with a layout of no margins of its own; the card takes its size.
    void setContent(QWidget* content);
    // Whether a compositor shows translucent windows; the host of a window decides (Compositor).
    void setCompositorRunning(bool running);
    QRectF cardRect() const;
    // What the card covers with opaque pixels, in its own coordinates: the inside of a card on an opaque
    // or flat backdrop, less its corners and a point along its edges; nothing while it is hidden, drawn
    // through a graphics effect (an entrance fades it) or on a translucent backdrop. Widgets below it
    // need not paint there.
    QRegion opaqueRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyMargins();

    GlassStyle m_style;
    bool m_compositorRunning = false;
    QWidget* m_border = nullptr;
};

} // namespace corvane
