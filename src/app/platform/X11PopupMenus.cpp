/*
 * Looks at the windows of the whole X screen over the shared query connection, to tell whether a
 * foreign menu is open and which window is active. The menu check walks the direct children of the
 * root window and stops at the first match. Without a display, both functions give their empty
 * answer.
 */
#include "platform/X11PopupMenus.h"

#include "access/X11Display.h"
#include "access/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace corvane::X11PopupMenus {

namespace {

// A window may list several types, in order of preference; the caller accepts a menu type at any
// place in the list.
std::vector<Atom> windowTypes(Display* display, Window window) {
    static const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    return X11Windows::property(display, window, typeAtom, XA_ATOM, 16);
}

} // namespace

bool hostMenuShown(const QList<quint64>& ownWindows) {
    Display* display = x11Display();
    if (!display)
        return false;
    const Atom menuTypes[] = {
        XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False),
        XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False),
        XInternAtom(display, "_NET_WM_WINDOW_TYPE_MENU", False),
    };
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        const Window window = children[i];
        if (ownWindows.contains(quint64(window)))
            continue;
        // A window can vanish after the tree was read, in which case no attributes come back and
        // it is skipped. Menus usually bypass the window manager through override-redirect, so
        // ordinary managed windows are dropped here before their types are fetched.
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
            !attributes.override_redirect)
            continue;
        for (Atom type : windowTypes(display, window))
            if (std::find(std::begin(menuTypes), std::end(menuTypes), type) != std::end(menuTypes))
                shown = true;
    }
    // Xlib allocated the list, so it is freed here once the loop has ended, match or not.
    if (children)
        XFree(children);
    return shown;
}

std::optional<quint64> activeWindow() {
    Display* display = x11Display();
    if (!display)
        return std::nullopt;
    if (const auto window = X11Windows::activeWindow(display))
        return quint64(*window);
    return std::nullopt;
}

} // namespace corvane::X11PopupMenus
