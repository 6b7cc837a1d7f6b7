#pragma once

#include "design/ThemeEnvironment.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/ThemedWidget.h"

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <optional>

class QPainter;

namespace corvane {

// The soft coloured glow behind a card: the palette's glow colours as a conic gradient, closed by
// repeating the first colour, filling a continuous rounded rectangle, blurred, at the glow opacity. It
// turns with the animation clock (HaloTiming) and stands at 40° under reduce motion or a static backdrop.
//
// Cost: the blurred shape is made once per size, radius, blur and pixel ratio (GaussianShadow's cache);
// each frame only paints the turned gradient into it, at a resolution matched to the blur (a blurred
// halo has no detail finer than its blur), and scales the result up.
struct GlowHaloStyle {
    qreal radius = 0;
    qreal blur = 0;
    std::optional<double> revolution; // seconds per turn; absent: 8 on a dark palette, 7 on a light one
    std::optional<double> opacity;    // absent: the palette's glowOpacity

    bool operator==(const GlowHaloStyle&) const = default;
};

namespace GlowHalo {

// The gradient's colours in order, the first repeated at the end (none for an empty glow list).
QList<QColor> gradientColours(const CorvanePalette& palette);
// Stops of a gradient through those colours, evenly spaced, running clockwise from its start angle.
QGradientStops clockwiseStops(const QList<QColor>& colours);
double opacity(const GlowHaloStyle& style, const CorvanePalette& palette);
// The start angle in degrees (clockwise from 3 o'clock) at `now` in `environment`.
double angle(const GlowHaloStyle& style, const ThemeEnvironment& environment, double now);
// True when the halo moves and wants frames at WindowTimeline::loopInterval.
bool turns(const GlowHaloStyle& style, const ThemeEnvironment& environment);
// How far the blur spreads beyond the halo's rectangle.
qreal spread(const GlowHaloStyle& style);

// Colours `pixels` of `image` as QPainter::fillRect does with a QConicalGradient(centre, angle) of
// `stops` in the SourceIn mode on a painter scaled by `ratio` (centre in the scaled coordinates): each
// pixel takes the gradient's colour at its angle, times its own alpha. The angle comes from a polynomial
// rather than the C library's correctly rounded atan2, whose slow path showed in every frame of a turning
// halo; a colour differs from Qt's by at most a step of its 1024-entry table.
void colourConical(QImage& image, const QRect& pixels, QPointF centre, qreal ratio, double angle,
                   const QGradientStops& stops);
// Whether colourConical may take eight pixels at a time where the processor has 256-bit vectors (the same
// pixels either way); on by default. For tests.
void setUsesVectors(bool uses);

// Paints the halo of `rect`; with `visible`, only there (the rest is covered). Each pixel painted is the
// same either way.
void paint(QPainter& painter, const QRectF& rect, const GlowHaloStyle& style,
           const ThemeEnvironment& environment, double now, const std::optional<QRegion>& visible = {});

} // namespace GlowHalo

// The halo as a widget that fills its parent-given rectangle inset by the blur's spread (so the glow fits
// inside the widget). It takes no clicks, is hidden from accessibility and repaints at most 30 times a
// second while it turns.
class GlowHaloView : public ThemedWidget {
    Q_OBJECT
public:
    explicit GlowHaloView(const GlowHaloStyle& style, QWidget* parent = nullptr);
    void setStyle(const GlowHaloStyle& style);
    const GlowHaloStyle& style() const { return m_style; }
    // The rectangle the gradient fills (widget rect minus the spread).
    QRectF haloRect() const;
    // The card of the same window stacked above the halo (none: nothing covers it). The halo leaves out,
    // and repaints on its frames only outside, what the card covers opaquely at that moment.
    void setCover(const GlassCard* card);
    // Where the halo shows now, in its own coordinates.
    QRegion visibleRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlowHaloStyle m_style;
    QPointer<const GlassCard> m_cover;
};

} // namespace corvane
