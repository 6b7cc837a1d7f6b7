#pragma once

#include "designsystem/ThemedWidget.h"

#include <QImage>
#include <functional>
#include <optional>

namespace corvane {

class OrbView;
class PrimaryActionButton;

// The welcome stage: French words flow from the left into a working orb and their translations flow out
// to the right (OnboardingWordFlow), over a soft radial glow, faded out at both sides. Time runs from the
// stage's first showing; the words and the orb stand still while the window is not active, and a still
// stage (reduce motion, static backdrop) shows the flow at 6.2 s. Hidden from accessibility.
class WordFlowStage : public ThemedWidget {
    Q_OBJECT
public:
    explicit WordFlowStage(QWidget* parent = nullptr);
    // Seconds of the flow drawn now.
    double flowTime() const;
    bool isStill() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool isRunning() const;
    void followActivation(bool active);
    void paintWords(QPainter& painter, double t) const;

    OrbView* m_orb;
    std::optional<double> m_start;
    std::optional<double> m_pausedAt; // while the window is not active, the time the flow stopped at
    QImage m_glow;
};

// The first screen: the greeting, the stage, the pitch and "Commencer", which starts the flow.
class OnboardingWelcomeStep : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingWelcomeStep(std::function<void()> onStart, QWidget* parent = nullptr);
    PrimaryActionButton* startButton() const { return m_start; }

private:
    PrimaryActionButton* m_start;
};

} // namespace corvane
