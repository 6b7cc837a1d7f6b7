#pragma once

#include "design/ThemeEnvironment.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/ThemedWidget.h"
#include "kit/models/OnboardingStep.h"
#include "onboarding/OnboardingShortcutStep.h"
#include "shortcuts/OnboardingShortcuts.h"

#include <QPointer>
#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace corvane {

class GlassCard;
class OnboardingModel;
class RunText;
class SecondaryActionButton;
class TabularText;

// The three actions of the window content that need the application.
struct OnboardingActions {
    std::function<void()> openAccessSettings;
    std::function<void()> finish;
    std::function<void()> close;
};

// The step indicator: one capsule per numbered step, wide for the current one, accent up to it; one
// element for screen readers ("Étape 2 sur 6").
class StepIndicator : public ThemedWidget {
    Q_OBJECT
public:
    explicit StepIndicator(QWidget* parent = nullptr);
    void setStep(OnboardingStep step);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingStep m_step = OnboardingStep::access;
};

// The window's close control drawn as three small dots: the first closes (its glyph shows under the
// pointer, clicks count within 4 pt around it), the other two are decoration.
class CloseDots : public ThemedButton {
    Q_OBJECT
public:
    explicit CloseDots(QWidget* parent = nullptr);
    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointF closeCentre() const;
    bool m_hovering = false;
};

// The footer's primary button: its title (which can carry a percentage) with tabular digits, so the
// button neither jitters nor changes width as the download counts.
class OnboardingPrimaryButton : public PrimaryActionButton {
    Q_OBJECT
public:
    explicit OnboardingPrimaryButton(const ActionButtonSpec& spec, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintLabel(QPainter& painter) override;
};

// The whole content of the onboarding window: the 760 × 580 glass card with its turning glow, the close
// dots, the current step's view (replaced on each step change, with its entrance) and the footer with the
// step indicator, the download hint, "Retour" and the primary button. Return triggers the step's own
// default button. It reads everything from the model and changes the run only through it.
// Threads: GUI thread.
class OnboardingView : public ThemedWidget {
    Q_OBJECT
public:
    struct Inputs {
        OnboardingShortcuts shortcuts;
        OnboardingRecorderFactory recorder;
        QString reminderTitle;
        OnboardingActions actions;
        ThemeEnvironment environment; // the onboarding palette, motion, backdrop and clock
        bool compositorRunning = false;
    };

    OnboardingView(OnboardingModel& model, Inputs inputs, QWidget* parent = nullptr);

    QWidget* stepView() const { return m_stepView; }
    QWidget* footer() const { return m_footer; }
    StepIndicator* indicator() const { return m_indicator; }
    CloseDots* closeDots() const { return m_close; }
    SecondaryActionButton* backButton() const { return m_back; }
    PrimaryActionButton* primaryButton() const { return m_primary; }
    TabularText* downloadHint() const { return m_hint; }
    QWidget* downloadHintRow() const { return m_hintRow; }
    // Return's button on the current step: the welcome's own start, else the primary while enabled.
    QAbstractButton* defaultButton() const;
    // A compositor started or stopped: the card's glass follows.
    void setCompositorRunning(bool running);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStep();
    void refreshFooter();
    QWidget* makeStep(OnboardingStep step);

    OnboardingModel& m_model;
    Inputs m_inputs;
    GlassCard* m_surface;
    QVBoxLayout* m_stepArea;
    QPointer<QWidget> m_stepView;
    QPointer<QAbstractButton> m_welcomeStart;
    QWidget* m_footer;
    StepIndicator* m_indicator;
    CloseDots* m_close;
    QWidget* m_hintRow;
    TabularText* m_hint;
    SecondaryActionButton* m_back;
    QWidget* m_primaryHolder;
    PrimaryActionButton* m_primary;
    std::optional<OnboardingStep> m_shownStep;
};

} // namespace corvane
