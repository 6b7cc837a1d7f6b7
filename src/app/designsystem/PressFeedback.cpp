/*
 * Turns a pressed flag into two animated values, scale and opacity, which painting code samples at
 * a time it passes in. Nothing here schedules a repaint: the caller does that while isAnimating()
 * holds.
 */
#include "designsystem/PressFeedback.h"

#include "design/CorvaneMotion.h"

#include <QRectF>

namespace corvane {

double PressFeedback::scaleFor(bool pressed, bool reducesMotion) {
    return pressed && !reducesMotion ? pressedScale : 1.0;
}

double PressFeedback::opacityFor(bool pressed) {
    return pressed ? pressedOpacity : 1.0;
}

void PressFeedback::setPressed(bool pressed, bool reducesMotion, double now) {
    if (reducesMotion) {
        m_scale.setImmediately(scaleFor(pressed, true));
        m_opacity.setImmediately(opacityFor(pressed));
        return;
    }
    const MotionTiming timing = MotionTiming::curve(CorvaneMotion::easeOut, duration);
    m_scale.animateTo(scaleFor(pressed, false), now, timing);
    m_opacity.animateTo(opacityFor(pressed), now, timing);
}

QTransform PressFeedback::transform(const QRectF& rect, double now) const {
    const double s = scale(now);
    const QPointF c = rect.center();
    // The leftmost factor applies first: centre to origin, scale, then back. At 0.96 a 100 wide
    // rectangle from 0 gets its left edge at 2.
    return QTransform::fromTranslate(-c.x(), -c.y()) * QTransform::fromScale(s, s) *
           QTransform::fromTranslate(c.x(), c.y());
}

} // namespace corvane
