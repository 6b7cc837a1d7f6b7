#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace corvane {

// The frameless onboarding window: 880 × 700, room around the 760 × 580 card for its glow. Dragged by its
// background; Escape and exactly Ctrl+W cancel. Made once and hidden between runs, never closed: a close
// request from the window manager cancels the run too. GUI thread.
class OnboardingWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize windowSize{880, 700};
    static constexpr QSize cardSize{760, 580};
    static constexpr int cardRadius = 30;

    explicit OnboardingWindow(QWidget* parent = nullptr);

    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    // Replaces the content (the whole window's area) with a new one, which the window then owns.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Whether a key press cancels: Escape without modifiers, or W with exactly Ctrl.
    static bool isCancelKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cancel();

    std::function<void()> m_onCancel;
    QPointer<QWidget> m_content;
};

} // namespace corvane
