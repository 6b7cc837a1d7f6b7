/*
 * Reads window properties and speaks to the window manager through _NET_ACTIVE_WINDOW on the root
 * window. property() does the reading for activeWindow(), while requestActivation() sends a
 * message under the same atom and leaves flushing to the caller.
 */
#include "access/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace corvane::X11Windows {

std::vector<unsigned long> property(Display* display, unsigned long window, unsigned long name,
                                    unsigned long kind, long most) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // The length is counted in 32-bit units, so for format 32 `most` is the number of items. False
    // leaves the property in place after reading.
    if (XGetWindowProperty(display, Window(window), Atom(name), 0, most, False, Atom(kind), &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        // Xlib hands format-32 items over as longs, whatever their size on the wire.
        if (format == 32)
            items.assign(reinterpret_cast<unsigned long*>(data),
                         reinterpret_cast<unsigned long*>(data) + count);
        // The items are copied by now; the buffer is Xlib's and must be freed even when the format
        // did not fit.
        XFree(data);
    }
    return items;
}

namespace {
Atom activeWindowAtom(Display* display) {
    static const Atom atom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    return atom;
}
} // namespace

std::optional<unsigned long> activeWindow(Display* display) {
    const auto windows =
        property(display, DefaultRootWindow(display), activeWindowAtom(display), XA_WINDOW, 1);
    if (windows.size() != 1)
        return std::nullopt;
    // May be 0, which is a report that no window is active and not the same as no value.
    return windows.front();
}

void requestActivation(Display* display, unsigned long window, ActivationSource source, unsigned long time) {
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = Window(window);
    request.xclient.message_type = activeWindowAtom(display);
    request.xclient.format = 32;
    request.xclient.data.l[0] = long(source);
    request.xclient.data.l[1] = long(time);
    request.xclient.data.l[2] = 0; // the requester's own active window: none
    // The message goes to the root window with these masks because that is where a window manager
    // listens for such requests.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
}

} // namespace corvane::X11Windows
