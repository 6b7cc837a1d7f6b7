#pragma once

#include <QObject>
#include <memory>

namespace corvane {

// Whether a compositing manager runs on the desktop. Only then do translucent windows show what lies
// behind them; without one, glass is drawn opaque over its palette's reference backdrop, windows are cut
// to their cards (WindowCut) and effects that need alpha over other windows are left out. Views ask this
// interface and never include X11 headers. GUI thread.
class Compositor : public QObject {
    Q_OBJECT

public:
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    // A compositor started or stopped; isRunning() already answers the new state.
    void runningChanged();
};

// The desktop's compositor: on X11, running when the compositing-manager selection of the default screen
// (_NET_WM_CM_S<n>) has an owner, asked afresh at each call; its owner changing is watched on a connection
// of its own. Never running on a platform without X11 (offscreen tests, snapshots). GUI thread only.
std::shared_ptr<Compositor> systemCompositor();

// A fixed answer, for tests and still renders; setRunning() plays a compositor starting or stopping.
class FixedCompositor : public Compositor {
    Q_OBJECT

public:
    explicit FixedCompositor(bool running) : m_running(running) {}
    bool isRunning() const override { return m_running; }
    void setRunning(bool running) {
        if (running == m_running)
            return;
        m_running = running;
        Q_EMIT runningChanged();
    }

private:
    bool m_running;
};

} // namespace corvane
