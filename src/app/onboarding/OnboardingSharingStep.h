#pragma once

#include "design/MotionTiming.h"
#include "designsystem/ThemedWidget.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace corvane {

class OnboardingModel;

// A "Oui" or "Non" answer: the selected segment's look when on, a quiet white one otherwise; the change
// blends over 0.2 s (at once under reduce motion).
class AnswerButton : public ThemedButton {
    Q_OBJECT
public:
    explicit AnswerButton(const QString& title, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
    AnimatedValue m_onAmount;
};

// Two independent yes-or-no questions about crash reports and anonymous usage statistics; each answer
// goes into the model, and both must be answered to go on.
class OnboardingSharingStep : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingSharingStep(OnboardingModel& model, QWidget* parent = nullptr);
    // The yes and no buttons of the crash-report (0) and statistics (1) questions.
    AnswerButton* answer(int question, bool yes) const { return m_answers[size_t(question)][yes ? 0 : 1]; }

private:
    void refresh();

    OnboardingModel& m_model;
    std::array<std::array<AnswerButton*, 2>, 2> m_answers{};
};

} // namespace corvane
