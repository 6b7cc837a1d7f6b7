/*
 * Puts a graphics effect on a button when it is pressed and takes it off once the release has
 * played. The button's signals reach the feedback through pressChanged(), and draw() samples it at
 * the environment's clock, asking for another frame while it still moves. The draw that finds the
 * button released and at rest queues the removal.
 */
#include "designsystem/PressEffect.h"

#include "designsystem/ThemedWidget.h"
#include "designsystem/WindowTimeline.h"

#include <QAbstractButton>
#include <QPainter>

namespace corvane {

PressEffect::PressEffect(QAbstractButton* button) : QGraphicsEffect(button), m_button(button) {}

void PressEffect::install(QAbstractButton* button) {
    const auto changed = [button](bool pressed) {
        auto* effect = qobject_cast<PressEffect*>(button->graphicsEffect());
        if (!effect) {
            if (button->graphicsEffect() || !pressed)
                return; // an entrance holds the button, or nothing to undo
            // The button takes ownership of the effect, and setting one deletes the one before it,
            // so an effect of another kind must be left in place above.
            effect = new PressEffect(button);
            button->setGraphicsEffect(effect);
        }
        effect->pressChanged(pressed);
    };
    QObject::connect(button, &QAbstractButton::pressed, button, [changed] { changed(true); });
    QObject::connect(button, &QAbstractButton::released, button, [changed] { changed(false); });
}

void PressEffect::pressChanged(bool pressed) {
    const ThemeEnvironment& environment = nearestEnvironment(m_button);
    m_feedback.setPressed(pressed, environment.reducesMotion, environment.now());
    update();
}

void PressEffect::draw(QPainter* painter) {
    const double now = nearestEnvironment(m_button).now();
    if (!m_button) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setOpacity(painter->opacity() * m_feedback.opacity(now));
    // Combined with the transform already on the painter, so the shrink happens in the button's
    // own coordinates.
    painter->setTransform(m_feedback.transform(QRectF(m_button->rect()), now), true);
    painter->drawPixmap(offset, picture);
    painter->restore();
    if (m_feedback.isAnimating(now)) {
        WindowTimeline::of(m_button)->requestFrame(m_button);
    } else if (!m_button->isDown()) {
        // Released and at rest: the button goes back to drawing itself, after this frame.
        QMetaObject::invokeMethod(
            m_button,
            [button = m_button] {
                // Checked again when the queued call runs, as a new press or another effect may
                // have come in between. Removing the effect directly would delete it inside its
                // own draw().
                if (button && qobject_cast<PressEffect*>(button->graphicsEffect()) && !button->isDown())
                    button->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
    }
}

} // namespace corvane
