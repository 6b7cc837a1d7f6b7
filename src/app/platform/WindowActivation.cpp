#include "platform/WindowActivation.h"

#include "access/X11Display.h"
#include "access/X11Windows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace corvane::WindowActivation {

namespace {

// Asks the window manager to give `window` the focus (below, with Xlib's macros).
void request(QWidget* window, Display* display);
// Whether the X server's keyboard focus is on `window`.
bool hasKeyboard(QWidget* window, Display* display);

// Waits for the window to be exposed, that is mapped by the window manager: a request for a window it
// does not manage yet is dropped. Then asks, and asks again a few times while the focus has not come.
class Activation : public QObject {
public:
    static constexpr auto name = "corvane-window-activation";

    Activation(QWidget* window, Display* display) : QObject(window), m_window(window), m_display(display) {
        setObjectName(QLatin1String(name));
        window->windowHandle()->installEventFilter(this);
        m_retry.setInterval(150);
        connect(&m_retry, &QTimer::timeout, this, &Activation::attempt);
        if (window->windowHandle()->isExposed())
            attempt();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && m_attempts == 0 && m_window->windowHandle()->isExposed())
            QTimer::singleShot(0, this, &Activation::attempt);
        return false;
    }

private:
    void attempt() {
        if (!m_window->isVisible() || m_window->isActiveWindow() || m_attempts >= 4) {
            deleteLater();
            return;
        }
        if (hasKeyboard(m_window, m_display)) {
            // Qt can miss the focus coming back to a window it still believed focused when it was
            // hidden: it then keeps no active widget window, and key presses reach nothing.
            QApplication::setActiveWindow(m_window);
            deleteLater();
            return;
        }
        ++m_attempts;
        request(m_window, m_display);
        m_retry.start();
    }

    QWidget* m_window;
    Display* m_display;
    QTimer m_retry;
    int m_attempts = 0;
};

} // namespace

void activate(QWidget* window) {
    window->raise();
    Display* display = x11Display();
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>() || !display ||
        !window->windowHandle()) {
        window->activateWindow();
        return;
    }
    // A newer request replaces one still waiting.
    cancel(window);
    new Activation(window, display);
}

void cancel(QWidget* window) {
    for (QObject* pending :
         window->findChildren<QObject*>(QLatin1String(Activation::name), Qt::FindDirectChildrenOnly))
        delete pending;
}

} // namespace corvane::WindowActivation

// Last: Xlib's macros (Expose, None, Bool) clash with Qt's names above.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace corvane::WindowActivation {

namespace {

// The X server's current time: the timestamp of a property change on a window of our own.
Time serverTime(Display* display) {
    static const Window stamp = [display] {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        return XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    }();
    static const Atom name = XInternAtom(display, "_CORVANE_TIMESTAMP", False);
    XChangeProperty(display, stamp, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, stamp, PropertyChangeMask, &event);
    return event.xproperty.time;
}

bool hasKeyboard(QWidget* window, Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == Window(window->winId());
}

void request(QWidget* window, Display* display) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Qt's own requests (the raise) must reach the window manager before ours.
    if (Display* qtDisplay = x11 ? x11->display() : nullptr)
        XSync(qtDisplay, False);
    const auto id = Window(window->winId());
    const Time now = serverTime(display);
    static const Atom userTime = XInternAtom(display, "_NET_WM_USER_TIME", False);
    const long stamp = long(now);
    XChangeProperty(display, id, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&stamp), 1);
    X11Windows::requestActivation(display, id, X11Windows::ActivationSource::application, now);
    XFlush(display);
}

} // namespace

} // namespace corvane::WindowActivation
