#pragma once

#include "access/AccessPorts.h"
#include "access/AtspiBus.h"
#include "access/WindowOrigin.h"

namespace corvane {

// Trust, the application in front and its focused element. The front application is the X11 window that
// is active (or, without a window manager that says so, the one with the input focus): its WM_CLASS class
// is the application's identifier. In a Wayland session no X11 window is active while a native window is:
// the application is then the one the accessibility bus last saw activated or focused, its window 0, and
// its rectangles window-relative. Its focused element is the object that last gained the focus on the
// accessibility bus, when it belongs to that application's process; where the desktop tells where the
// active window is (`origin`), a window-relative element's rectangles are given in screen coordinates.
// GUI thread only, but focusedElement, which may run on the bus thread too.
class SystemFocusAccess : public FocusAccess {
public:
    explicit SystemFocusAccess(std::shared_ptr<AtspiBus> bus, bool waylandSession = false,
                               std::shared_ptr<WindowOrigin> origin = nullptr);

    bool isTrusted() override;
    std::optional<FrontmostApp> frontmostApp() override;
    std::shared_ptr<FocusedTextElement> focusedElement(const FrontmostApp& app) override;
    std::shared_ptr<FocusedTextElement> previouslyFocusedElement(const FrontmostApp& app,
                                                                 double withinSeconds) override;
    void activate(const FrontmostApp& app) override;
    bool ownsPrimarySelection(const FrontmostApp& app) override;

protected:
    // On the bus thread, as one job.
    QCoro::Task<void> runLimitedAway(double seconds, std::function<void()> body) override;
    void runLimited(double seconds, const std::function<void()>& body) override;

private:
    std::optional<FrontmostApp> accessibilityFrontApp();

    std::shared_ptr<AtspiBus> m_bus;
    bool m_waylandSession;
    std::shared_ptr<WindowOrigin> m_origin;
};

} // namespace corvane
