/*
 * Sends the SAVE_TARGETS request and watches for its answer without blocking. keepClipboard() sets
 * the waiting flag, and isKeeping() clears it when the SelectionNotify event has reached the
 * requestor window, so the flag changes only when isKeeping() is called.
 */
#include "access/X11ClipboardManager.h"

#include "access/X11Display.h"

#include <X11/Xlib.h>

namespace corvane::X11ClipboardManager {

namespace {

// The window the manager answers to; created on first use.
Window requestor(Display* display) {
    // Never mapped: it exists only to receive the answer.
    static const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, 0);
    return window;
}

bool waiting = false;

} // namespace

bool keepClipboard() {
    Display* display = x11Display();
    if (!display)
        return false;
    static const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    static const Atom saveTargets = XInternAtom(display, "SAVE_TARGETS", False);
    static const Atom answer = XInternAtom(display, "_CORVANE_SAVE_TARGETS", False);
    if (XGetSelectionOwner(display, manager) == None)
        return false;
    const Window window = requestor(display);
    XEvent answered;
    // Answers to earlier requests are dropped first, or isKeeping() would take one for the answer
    // to this request.
    while (XCheckTypedWindowEvent(display, window, SelectionNotify, &answered)) {
    }
    // No property holding a list of targets: the manager keeps every target the clipboard offers.
    XDeleteProperty(display, window, answer);
    XConvertSelection(display, manager, saveTargets, answer, window, CurrentTime);
    XFlush(display);
    waiting = true;
    return true;
}

bool isKeeping() {
    if (!waiting)
        return false;
    Display* display = x11Display();
    XEvent answered;
    // The check removes the event from the queue, so the result has to be remembered in the flag.
    // A refusal ends the wait too.
    if (display && XCheckTypedWindowEvent(display, requestor(display), SelectionNotify, &answered))
        waiting = false;
    return waiting;
}

} // namespace corvane::X11ClipboardManager
