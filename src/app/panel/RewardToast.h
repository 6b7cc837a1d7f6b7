#pragma once

#include "designsystem/GlassSurface.h"
#include "kit/learning/Reward.h"
#include "kit/session/SessionTimer.h"
#include "panel/RewardToastTiming.h"

#include <QWidget>
#include <memory>

class QVariantAnimation;

namespace corvane {

class Compositor;

// The toast's picture: a gold star and the reward's label, a second line when it applies, on small glass,
// with four sparks bursting from behind it (not under reduced motion), inside a transparent margin of 44.
class RewardToastView : public GlassCard {
    Q_OBJECT

public:
    explicit RewardToastView(const Reward& reward, QWidget* parent = nullptr);
    // The whole toast, margins included.
    QSize wholeSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_shownAt = -1;
};

// Owns the toast's click-through window: shows a reward near the panel (or above the pointer), keeps it
// 1.6 s and fades it in 0.25 s; a newer reward replaces it and lives its own full time. The window never
// takes the mouse or the keyboard. GUI thread.
class ToastController : public QObject {
    Q_OBJECT

public:
    // Without a running compositor the window is cut to the toast's card (WindowCut).
    explicit ToastController(std::shared_ptr<SessionTimer> timer, std::shared_ptr<Compositor> compositor = {},
                             QObject* parent = nullptr);
    ~ToastController() override;

    // Shows the reward after a delay (0: on the timer's next turn) through showNow, which plays the sound
    // and calls present(); a newer call replaces a pending one. The toast then lives its 1.6 s and fades.
    void schedule(const Reward& reward, double delay, std::function<void(const Reward&)> showNow);
    // Puts the toast on screen at once. panelFrame: the panel's frame in Qt's global coordinates, when the
    // panel is on screen or placed.
    void present(const Reward& reward, const std::optional<QRect>& panelFrame,
                 const ThemeEnvironment& environment);
    // Hands a new environment (a colour scheme or theme switched) to the toast on screen; none: nothing.
    void restyle(const ThemeEnvironment& environment);
    QWidget* window() const { return m_window.get(); }
    // The toast's picture while one is on screen or fading.
    RewardToastView* view() const;

private:
    std::unique_ptr<QWidget> m_window;
    QVariantAnimation* m_fade;
    std::unique_ptr<RewardToastTiming> m_timing;
    std::function<void(const Reward&)> m_showNow;
};

} // namespace corvane
