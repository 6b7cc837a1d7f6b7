#pragma once

class QWidget;

namespace corvane {

// Gives a top-level window the keyboard focus the way a window manager honours from an application: a
// _NET_ACTIVE_WINDOW request carrying a fresh X server time, after the window's own user time is set to
// that same time. Qt's own request carries the time of the last event it saw, which a window manager
// with focus-stealing prevention (openbox) refuses for a window mapped again after a hide. The request
// waits until the window manager has mapped the window (a request for a window it does not manage yet
// is dropped) and is repeated a few times, 150 ms apart, while the focus has not come. When the X server's
// keyboard focus is already on the window but Qt missed it coming back (it still believed the window
// focused when it was hidden), only Qt's active widget window is set again. Without X11 it
// falls back to Qt's activateWindow(). Threads: GUI thread.
namespace WindowActivation {

void activate(QWidget* window);
// Drops a request still waiting or repeating, as when the window is hidden before the focus came: shown
// again later without asking, it must not take the focus then.
void cancel(QWidget* window);

} // namespace WindowActivation
} // namespace corvane
