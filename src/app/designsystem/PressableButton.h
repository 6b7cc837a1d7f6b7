#pragma once

#include "designsystem/PressFeedback.h"
#include "designsystem/ThemedWidget.h"

namespace corvane {

// The base of every painted button: the press feedback (PressFeedback) around whatever paintLabel()
// draws, clicks on the whole rectangle, and no disabled look of its own (a screen that disables a button
// lowers its opacity itself). Subclasses only say how big they are and paint their label at rest.
class PressableButton : public ThemedButton {
    Q_OBJECT
public:
    explicit PressableButton(QWidget* parent = nullptr);

    const PressFeedback& pressFeedback() const { return m_feedback; }

protected:
    // Paints the label in widget coordinates, before the press transform and opacity are applied.
    virtual void paintLabel(QPainter& painter) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    void pressChanged();

    PressFeedback m_feedback;
};

} // namespace corvane
