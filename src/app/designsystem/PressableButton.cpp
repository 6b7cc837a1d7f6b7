/*
 * Wraps a subclass's label in the press feedback: the button's signals set the targets, and
 * painting samples them and asks for frames until they settle.
 */
#include "designsystem/PressableButton.h"

#include "designsystem/WindowTimeline.h"

#include <QPainter>

namespace corvane {

PressableButton::PressableButton(QWidget* parent) : ThemedButton(parent) {
    connect(this, &QAbstractButton::pressed, this, &PressableButton::pressChanged);
    connect(this, &QAbstractButton::released, this, &PressableButton::pressChanged);
}

void PressableButton::pressChanged() {
    // The down state is already updated when either signal arrives, so one slot serves both press
    // and release.
    m_feedback.setPressed(isDown(), environment().reducesMotion, environment().now());
    update();
}

void PressableButton::paintEvent(QPaintEvent*) {
    const double now = environment().now();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_feedback.opacity(now));
    // Opacity and transform stay on the painter for paintLabel(), which draws as if at rest.
    painter.setTransform(m_feedback.transform(rect(), now), true);
    paintLabel(painter);
    if (m_feedback.isAnimating(now))
        WindowTimeline::of(this)->requestFrame(this);
}

} // namespace corvane
