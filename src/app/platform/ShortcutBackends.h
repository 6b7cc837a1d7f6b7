#pragma once

#include "access/DesktopProbe.h"
#include "shortcuts/KeyGrabber.h"

#include <memory>

namespace corvane {

// The session's shortcut service, as the desktop probe chose it: X11 grabs in an X11 session, the
// desktop's own service in a Wayland one. Null when nothing can bind global keys here (every shortcut
// is then shown as not set, with the reason). A new desktop backend is one more case of this switch.
// GUI thread.
std::unique_ptr<KeyGrabber> makeKeyGrabber(const DesktopBackends& backends);

} // namespace corvane
