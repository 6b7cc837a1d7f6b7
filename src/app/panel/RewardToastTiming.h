#pragma once

#include "design/CorvaneMotion.h"
#include "kit/learning/Reward.h"
#include "kit/session/SessionTimer.h"

#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// The reward toast's decisions without a window: its second line, where it goes, and when it shows and
// hides. Rectangles are in desk coordinates (bottom-left origin, y up; see PanelPlacement).
namespace RewardToastLayout {

// Transparent room around the glass for the sparks and the shadow.
inline constexpr double margin = 44;
// Level reached, else the first new badge, else the daily goal met by this very use.
std::optional<QString> subtitle(const Reward& reward);
// The toast hangs 8 below the top of the panel's frame, centred on it; without a panel it sits 4 above
// the pointer. Then it is kept inside the visible frame.
QPointF origin(QSizeF size, const std::optional<QRectF>& panelFrame, QPointF pointer,
               const QRectF& visibleFrame);

} // namespace RewardToastLayout

// When a reward becomes a toast: after an optional wait (the replacement animation settling), a newer
// reward replacing a pending one; then 1.6 s on screen and a 0.25 s fade. Driven by a SessionTimer, so
// tests move time by hand. GUI thread only.
class RewardToastTiming {
public:
    static constexpr double settle = CorvaneMotion::replaceSettle;
    static constexpr double lifetime = CorvaneMotion::toastLifetime;
    static constexpr double fade = 0.25;

    struct Hooks {
        std::function<void(const Reward&)> show; // sound, then the toast at full opacity
        std::function<void()> beginFade;
        std::function<void()> hide;
    };

    RewardToastTiming(std::shared_ptr<SessionTimer> timer, Hooks hooks);
    ~RewardToastTiming(); // cancels what is scheduled: the timer's actions hold this object
    RewardToastTiming(const RewardToastTiming&) = delete;
    RewardToastTiming& operator=(const RewardToastTiming&) = delete;

    // Schedules a reward after the delay, cancelling one still waiting. A delay of 0 shows it on the
    // timer's next turn.
    void schedule(const Reward& reward, double delay);
    // Shows at once, restarting the toast's life; a fade in progress never hides the new toast.
    void show(const Reward& reward);
    void cancelPending();

private:
    void cancelLife();

    std::shared_ptr<SessionTimer> m_timer;
    Hooks m_hooks;
    std::shared_ptr<SessionTimerToken> m_pending;
    std::shared_ptr<SessionTimerToken> m_life;
};

} // namespace corvane
