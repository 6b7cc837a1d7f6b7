#pragma once

#include <optional>
#include <vector>

typedef struct _XDisplay Display;

namespace corvane {

// The few window-manager conversations over Xlib that both the capture (another application's window) and
// the application (its own windows) hold. Windows and atoms are Xlib's XIDs. GUI thread, on the display
// of x11Display().
namespace X11Windows {

// The 32-bit items of `window`'s property `name` of type `kind`, at most `most` of them; empty when the
// property is absent or of another format.
std::vector<unsigned long> property(Display* display, unsigned long window, unsigned long name,
                                    unsigned long kind, long most);

// The window the window manager reports active on the root window (_NET_ACTIVE_WINDOW): 0 while no
// window is active, none without a window manager that reports it.
std::optional<unsigned long> activeWindow(Display* display);

// Who asks for an activation: a window manager with focus-stealing prevention weighs an application's
// request against the user's last input, and honours a pager's as the user's own choice.
enum class ActivationSource : long { application = 1, pager = 2 };

// Asks the window manager to activate `window` (a _NET_ACTIVE_WINDOW message to the root window), with
// the X server time of the user's action that led to it (0 for none). Not flushed.
void requestActivation(Display* display, unsigned long window, ActivationSource source, unsigned long time);

} // namespace X11Windows
} // namespace corvane
