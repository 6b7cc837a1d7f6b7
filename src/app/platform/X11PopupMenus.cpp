#include "platform/X11PopupMenus.h"

#include "access/X11Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace corvane::X11PopupMenus {

namespace {

std::vector<Atom> windowTypes(Display* display, Window window) {
    static const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> out;
    if (XGetWindowProperty(display, window, typeAtom, 0, 16, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32)
            out.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        XFree(data);
    }
    return out;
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
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<quint64> out;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (count == 1 && format == 32)
            out = quint64(*reinterpret_cast<Window*>(data));
        XFree(data);
    }
    return out;
}

} // namespace corvane::X11PopupMenus
