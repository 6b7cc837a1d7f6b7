#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/diff/ReplacementPlan.h"
#include "kit/session/SessionTimer.h"

#include <QObject>
#include <QWidget>
#include <memory>

class QVariantAnimation;

namespace corvane {

class Compositor;
class RawInputMonitor;

// The replacement animation drawn over the host application: ghosts of the old words and a tint over the
// new ones, at the times of ReplacementTimeline. Click-through; any key, click or scroll anywhere fades it
// out in 0.15 s. It draws alpha over other windows, so without a compositor nothing is shown and the flow
// goes on as if it had played. The scene's rectangles are accessibility device pixels. GUI thread.
// The animation's picture alone, for still pictures of it: the scene's frames taken relative to `origin`,
// drawn at the environment's time less `start`.
QWidget* makeReplacementOverlayView(ReplacementScene scene, QPointF origin, double start, QWidget* parent);

class ReplacementOverlayController : public QObject {
    Q_OBJECT

public:
    ReplacementOverlayController(std::shared_ptr<SessionTimer> timer, std::shared_ptr<Compositor> compositor,
                                 QObject* parent = nullptr);
    ~ReplacementOverlayController() override;

    // True when the scene now plays.
    bool play(const ReplacementScene& scene, const ThemeEnvironment& environment);
    void stop();
    bool isPlaying() const { return m_isPlaying; }
    QWidget* window() const { return m_window.get(); }

private:
    void fadeOut();

    std::shared_ptr<SessionTimer> m_timer;
    std::shared_ptr<Compositor> m_compositor;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RawInputMonitor> m_monitor;
    QVariantAnimation* m_fade;
    std::shared_ptr<SessionTimerToken> m_end;
    bool m_isPlaying = false;
};

} // namespace corvane
