/*
 * Paints the orb in its disc over a fixed square; while the environment animates, each paint asks
 * the window's timeline for the next frame, so the turning goes on from paint to paint.
 */
#include "panel/OrbDiscView.h"

#include "designsystem/ShapeShadowEffect.h"
#include "designsystem/WindowTimeline.h"
#include "panel/LoadingPill.h"

#include <QPainter>
#include <cmath>

namespace corvane {

OrbDiscView::OrbDiscView(double diameter, double orbSize, QWidget* parent)
    : ThemedWidget(parent), m_orbSize(orbSize) {
    // Rounded up to whole pixels: a diameter of 35.2 takes a square of 36.
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new ShapeShadowEffect(this);
    shadow->setShadow(OrbDisc::shadow(diameter));
    setGraphicsEffect(shadow);
}

void OrbDiscView::paintEvent(QPaintEvent*) {
    const ThemeEnvironment& env = environment();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    OrbDisc::paint(painter, QRectF(rect()), m_orbSize, env, false);
    if (env.animates())
        WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval);
}

} // namespace corvane
