#include "platform/X11PopupMenus.h"

#include "access/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace corvane::X11PopupMenus {

namespace {

// The 32-bit items of a window property, or none.
template <typename T>
std::vector<T> property(Display* display, Window window, Atom name, Atom kind, long most) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<T> out;
    if (XGetWindowProperty(display, window, name, 0, most, False, kind, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32)
            out.assign(reinterpret_cast<T*>(data), reinterpret_cast<T*>(data) + count);
        XFree(data);
    }
    return out;
}

std::vector<Atom> windowTypes(Display* display, Window window) {
    static const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    return property<Atom>(display, window, typeAtom, XA_ATOM, 16);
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
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
            !attributes.override_redirect)
            continue;
        for (Atom type : windowTypes(display, window))
            if (std::find(std::begin(menuTypes), std::end(menuTypes), type) != std::end(menuTypes))
                shown = true;
    }
    if (children)
        XFree(children);
    return shown;
}

std::optional<quint64> activeWindow() {
    Display* display = x11Display();
    if (!display)
        return std::nullopt;
    static const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const auto windows = property<Window>(display, DefaultRootWindow(display), active, XA_WINDOW, 1);
    if (windows.size() != 1)
        return std::nullopt;
    return quint64(windows.front());
}

} // namespace corvane::X11PopupMenus
