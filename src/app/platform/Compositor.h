#pragma once

#include <memory>

namespace corvane {

// Whether a compositing manager runs on the desktop. Only then do translucent windows show what lies
// behind them; without one, glass is drawn opaque over its palette's reference backdrop and effects that
// need alpha over other windows are left out. Views ask this interface and never include X11 headers.
class Compositor {
public:
    virtual ~Compositor() = default;
    virtual bool isRunning() const = 0;
};

// The desktop's compositor: on X11, running when the compositing-manager selection of the default screen
// (_NET_WM_CM_S<n>) has an owner, asked afresh at each call. Never running on a platform without X11
// (offscreen tests, snapshots). GUI thread only.
std::shared_ptr<Compositor> systemCompositor();

// A fixed answer, for tests and still renders.
class FixedCompositor : public Compositor {
public:
    explicit FixedCompositor(bool running) : m_running(running) {}
    bool isRunning() const override { return m_running; }

private:
    bool m_running;
};

} // namespace corvane
