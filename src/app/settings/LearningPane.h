#pragma once

#include "kit/settings/AppSettings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace corvane {

// A 28 × 28 white square button with a minus or plus symbol, drawn at 0.4 opacity while disabled.
class StepButton : public QAbstractButton {
    Q_OBJECT

public:
    StepButton(const QString& symbol, const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

// "Apprentissage": how corrections teach, then the daily goal stepper, spaced repetition, the reminder
// time and the weekend protection. GUI thread.
class LearningPane : public QWidget {
    Q_OBJECT

public:
    explicit LearningPane(AppSettings& settings, QWidget* parent = nullptr);

    StepButton* minusButton() const { return m_minus; }
    StepButton* plusButton() const { return m_plus; }
    QLabel* goalLabel() const { return m_goal; }

private:
    void refreshGoal();

    AppSettings& m_settings;
    StepButton* m_minus = nullptr;
    StepButton* m_plus = nullptr;
    QLabel* m_goal = nullptr;
};

} // namespace corvane
