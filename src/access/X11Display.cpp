#include "access/X11Display.h"

#include <X11/Xlib.h>

namespace corvane {

namespace {
// Windows come and go between two queries: a vanished window must not end the process, which is what
// Xlib's default error handler does.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

Display* x11Display() {
    static Display* display = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (opened)
            XSetErrorHandler(ignoreError);
        return opened;
    }();
    return display;
}

} // namespace corvane
