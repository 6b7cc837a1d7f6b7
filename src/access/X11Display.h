#pragma once

#include <memory>

typedef struct _XDisplay Display;

namespace corvane {

// This process's own Xlib connection for window and keyboard queries, opened on first use and kept. Null
// when there is no X server (a Wayland session without XWayland). GUI thread only.
Display* x11Display();

} // namespace corvane
