#pragma once

#include <QByteArray>
// Xlib last: its macros (None, Bool, Status) clash with names in headers included before it.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace corvane::test {

// A stand-in compositing manager: owns the compositor selection of the default screen, as a real
// compositor does, for as long as it lives.
class CompositorSelectionOwner {
public:
    explicit CompositorSelectionOwner(Display* display) : m_display(display) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
        m_selection = XInternAtom(display, name.constData(), False);
        m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, m_selection, m_window, CurrentTime);
        XSync(display, False);
    }
    ~CompositorSelectionOwner() {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }
    bool owns() const { return XGetSelectionOwner(m_display, m_selection) == m_window; }

private:
    Display* m_display;
    Atom m_selection;
    Window m_window;
};

} // namespace corvane::test
