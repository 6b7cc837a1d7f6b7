#pragma once

#include "shell/DesktopApplications.h"

#include <QList>

namespace corvane {

// The client windows the window manager lists (_NET_CLIENT_LIST) as the capture would identify them:
// their WM_CLASS class, and the program their process runs. Our own windows are left out. Empty without
// an X server or a window manager that keeps the list. Threads: GUI thread (the shared Xlib connection).
QList<RunningWindow> x11RunningWindows();

} // namespace corvane
