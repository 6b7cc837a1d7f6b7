#pragma once

#include "design/RGBA.h"
#include "design/ThemeEnvironment.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/ThemedWidget.h"

#include <QHash>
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
//
// The device pixels of `leave` that lie in the card's middle, where it is one opaque colour, are left
// unpainted when the card is drawn in pieces; returns those and that colour (nothing otherwise).
GaussianShadow::LeftMiddle paintBackground(QPainter& painter, const QRectF& card, const GlassStyle& style,
                                           const CorvanePalette& palette, Backdrop backdrop,
                                           const QRegion& leave = {});
void paintBorder(QPainter& painter, const QRectF& card, const GlassStyle& style,
                 const CorvanePalette& palette);

// `over` blended over the opaque `under`, exactly as the painter blends a fill of it there.
QRgb blendOver(QRgb under, const QColor& over);

// Cached cards and borders right now (the small shadows are GaussianShadow's); tests check that repeated
// paints reuse them.
int cachedCount();
void clearCache();

} // namespace GlassSurface

// A widget on a glass card's middle that fills a rectangle of itself with one translucent colour (a result
// card). Where the card's middle is one opaque colour, the card leaves the device pixels inside that
// rectangle to the pane (GlassCard::leftTo), which writes them once with its colour already blended over
// the middle's (GlassSurface::blendOver): one write in place of a fill and a blend. Nothing may be drawn
// between the two: the widgets from the pane up to the card are not drawn through an effect, fill no
// background and are not panes themselves (the card then leaves nothing), and no sibling lies under it.
class GlassPane {
public:
    // The rectangle filled with one colour and nothing else, in the pane's coordinates; none for now.
    virtual std::optional<QRectF> paneFill() const = 0;

protected:
    ~GlassPane() = default;
};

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
    // While `pane` paints with `painter`: the device pixels of the painter's device that its card left to
    // it in the same paint, and the card's colour there; none when the card painted under it.
    static std::optional<GaussianShadow::LeftMiddle> leftTo(const QWidget* pane, const QPainter& painter);
    // Whether panes take over their part of the middle (GlassPane); on by default. Tests compare with it off.
    void setLeavesPanes(bool leaves);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyMargins();

    // The device pixels of the panes that lie on this card only, in the painter's device.
    QHash<const QWidget*, QRegion> panePixels(const QPainter& painter) const;

    GlassStyle m_style;
    bool m_compositorRunning = false;
    QWidget* m_border = nullptr;
    bool m_leavesPanes = true;
    // What the last paint left to the panes (GUI thread): on which device, to which pane, over what colour.
    const QPaintDevice* m_leftOn = nullptr;
    QHash<const QWidget*, QRegion> m_left;
    QRgb m_leftColour = 0;
};

} // namespace corvane
