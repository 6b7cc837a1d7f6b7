/*
 * Finds the application in front and its focused text element by joining two sources: X11 for
 * windows and their WM_CLASS, and the accessibility bus for elements and for native Wayland
 * applications. The FrontmostApp from frontmostApp() is the key to the other calls: its process id
 * picks the element on the bus, and its window is what activate() and ownsPrimarySelection() work
 * on. A window of 0 makes those two do nothing, and a process id of 0 means that no element is
 * returned.
 */
#include "access/SystemFocusAccess.h"

#include "access/AccessibilityPermission.h"
#include "access/AtspiTextElement.h"
#include "access/X11Display.h"
#include "access/X11Windows.h"
#include "kit/app/Log.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane {

namespace {

// The client window at or above `window` that carries WM_CLASS (focus may sit on a child window).
Window clientWindow(Display* display, Window window) {
    const Window rootWindow = DefaultRootWindow(display);
    // Climbs from parent to parent. XGetInputFocus can give None (0) or PointerRoot (1) in place
    // of a window: both end the loop at once and yield 0, as does reaching the root.
    while (window && window != rootWindow && window != PointerRoot) {
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint)) {
            // Only the presence of the class counts here, so both strings, which Xlib allocated,
            // are released at once.
            XFree(hint.res_name);
            XFree(hint.res_class);
            return window;
        }
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        // This also fails when the window has vanished since the last query; the search then ends
        // without a result.
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        window = parent;
    }
    return 0;
}

} // namespace

SystemFocusAccess::SystemFocusAccess(std::shared_ptr<AtspiBus> bus, bool waylandSession,
                                     std::shared_ptr<WindowOrigin> origin)
    : m_bus(std::move(bus)), m_waylandSession(waylandSession), m_origin(std::move(origin)) {}

std::optional<FrontmostApp> SystemFocusAccess::accessibilityFrontApp() {
    const auto active = m_bus->activeApplication();
    // An application without a process id is of no use to focusedElement(), which matches elements
    // by that id.
    if (!active || !active->processID)
        return std::nullopt;
    FrontmostApp app;
    app.processID = active->processID;
    // The bus gives one name, which serves as the identifier too, in place of a WM_CLASS class.
    if (!active->name.isEmpty())
        app.name = app.bundleID = active->name;
    return app;
}

bool SystemFocusAccess::isTrusted() {
    return AccessibilityPermission::isGranted();
}

std::optional<FrontmostApp> SystemFocusAccess::frontmostApp() {
    Display* display = x11Display();
    if (!display) {
        if (m_waylandSession)
            return accessibilityFrontApp();
        qCWarning(lcAccess, "No X11 display: text capture needs an X11 session (or XWayland)");
        return std::nullopt;
    }
    Window window = 0;
    // A reported 0 or a missing report both leave the window 0, and the fallbacks below take over.
    if (auto active = X11Windows::activeWindow(display))
        window = clientWindow(display, Window(*active));
    // A native Wayland window is active: XWayland's input focus says nothing about it.
    if (!window && m_waylandSession)
        return accessibilityFrontApp();
    if (!window) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        window = clientWindow(display, focus);
    }
    if (!window) {
        return std::nullopt;
    }
    FrontmostApp app;
    app.window = window;
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_class && *hint.res_class)
            app.bundleID = QString::fromLocal8Bit(hint.res_class);
        if (hint.res_name && *hint.res_name)
            app.name = QString::fromLocal8Bit(hint.res_name);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    // With no instance name the class serves as both; when neither is set, the name stays empty.
    if (!app.name)
        app.name = app.bundleID;
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const auto pid = X11Windows::property(display, window, pidAtom, XA_CARDINAL, 1);
    // 0 stands for a window that does not state its process.
    app.processID = pid.size() == 1 ? qint32(pid.front()) : 0;
    return app;
}

std::shared_ptr<FocusedTextElement> SystemFocusAccess::focusedElement(const FrontmostApp& app) {
    if (!app.processID)
        return nullptr;
    std::optional<AtspiObject> focused = m_bus->focused();
    // The last focus seen on the bus may belong to another process. It is used only when the ids
    // match; otherwise this application's own elements are searched.
    if (!focused || focused->processID != app.processID)
        focused = m_bus->searchFocused(app.processID);
    if (!focused)
        return nullptr;
    // In a Wayland session, window 0 marks an application found through the bus, whose rectangles
    // are window-relative; one with an X11 window passes false. placed() wraps the element only if
    // it reports itself window-relative and the origin is known.
    return ScreenPlacedElement::placed(
        std::make_shared<AtspiTextElement>(m_bus, *focused, m_waylandSession && !app.window), m_origin.get(),
        app.processID);
}

std::shared_ptr<FocusedTextElement> SystemFocusAccess::previouslyFocusedElement(const FrontmostApp& app,
                                                                                double withinSeconds) {
    // The bus takes whole milliseconds: 1.5 seconds becomes 1500.
    const std::optional<AtspiObject> before = m_bus->focusedBefore(qRound64(withinSeconds * 1000.0));
    if (!app.processID || !before || before->processID != app.processID)
        return nullptr;
    return ScreenPlacedElement::placed(
        std::make_shared<AtspiTextElement>(m_bus, *before, m_waylandSession && !app.window), m_origin.get(),
        app.processID);
}

void SystemFocusAccess::activate(const FrontmostApp& app) {
    Display* display = x11Display();
    if (!display || !app.window)
        return;
    // Ask the window manager (as a pager, so that it is honoured); without one, focus it directly.
    X11Windows::requestActivation(display, app.window, X11Windows::ActivationSource::pager, CurrentTime);
    // No value means that no window manager reports activation. A value of 0 still counts as a
    // window manager, so the direct way is not taken then.
    if (!X11Windows::activeWindow(display)) {
        XRaiseWindow(display, Window(app.window));
        XSetInputFocus(display, Window(app.window), RevertToParent, CurrentTime);
    }
    // The requests above may still sit in Xlib's output buffer, and no reply is awaited that would
    // push them out.
    XFlush(display);
}

bool SystemFocusAccess::ownsPrimarySelection(const FrontmostApp& app) {
    Display* display = x11Display();
    if (!display || !app.window)
        return false;
    // The owner is often a child of the application's window (a terminal's text area).
    const Window owner = XGetSelectionOwner(display, XA_PRIMARY);
    // frontmostApp() found its window by the same climb, so both sides are client windows and can
    // be compared directly.
    return owner != None && clientWindow(display, owner) == Window(app.window);
}

QCoro::Task<void> SystemFocusAccess::runLimitedAway(double seconds, std::function<void()> body) {
    co_await m_bus->runJob(seconds, std::move(body));
}

void SystemFocusAccess::runLimited(double seconds, const std::function<void()>& body) {
    // The destructor puts the timeout back to 0 however the body ends, an exception included.
    struct Restore {
        AtspiBus* bus;
        ~Restore() { bus->setTimeout(0); }
    } restore{m_bus.get()};
    m_bus->setTimeout(seconds);
    body();
}

} // namespace corvane
