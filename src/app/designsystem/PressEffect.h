#pragma once

#include "designsystem/PressFeedback.h"

#include <QGraphicsEffect>
#include <QPointer>

class QAbstractButton;

namespace corvane {

// The press feedback (PressFeedback) for a button made of child widgets, which its own paint cannot
// scale: while the button is held, the whole of it, children included, shrinks about its centre and
// dims. It is the button's graphics effect only from a press until the release has played, and stands
// aside when another effect (an entrance) holds the button: the button is then left as it is.
// Threads: GUI thread.
class PressEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // Gives `button` the feedback from its next press on.
    static void install(QAbstractButton* button);

    const PressFeedback& feedback() const { return m_feedback; }

protected:
    void draw(QPainter* painter) override;

private:
    explicit PressEffect(QAbstractButton* button);
    void pressChanged(bool pressed);

    QPointer<QAbstractButton> m_button;
    PressFeedback m_feedback;
};

} // namespace corvane
