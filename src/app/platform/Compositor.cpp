/*
 * Tells whether an X11 compositing manager is running, by asking who owns its selection. The
 * question goes over Qt's connection, while a second connection receives the owner changes through
 * a socket notifier. Each wake-up empties that queue, asks again and emits runningChanged() only
 * if the answer differs from the last one. Without an X11 display the answer is false and nothing
 * is watched.
 */
#include "platform/Compositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace corvane {

namespace {

Q_LOGGING_CATEGORY(compositorLog, "app.compositor")

Atom compositorSelection(Display* display) {
    // The name ends in the screen number: screen 0 gives _NET_WM_CM_S0. Passing False creates a
    // missing atom, so the selection can be watched before any compositor has used it.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XInternAtom(display, name.constData(), False);
}

class X11Compositor : public Compositor {
public:
    X11Compositor() { watch(); }
    ~X11Compositor() override {
        if (m_watch)
            XCloseDisplay(m_watch);
    }

    bool isRunning() const override {
        Display* display = qtDisplay();
        if (!display)
            return false;
        const Atom selection = compositorSelection(display);
        return selection != None && XGetSelectionOwner(display, selection) != None;
    }

private:
    static Display* qtDisplay() {
        // Null when Qt runs on another platform, such as Wayland.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->display() : nullptr;
    }

    // The selection's owner changes are told on a connection of our own, as XFixes events.
    void watch() {
        if (!qtDisplay())
            return;
        Display* display = XOpenDisplay(DisplayString(qtDisplay()));
        int error = 0;
        if (!display || !XFixesQueryExtension(display, &m_eventBase, &error)) {
            qCInfo(compositorLog) << "No XFixes: a compositor starting or stopping is not followed";
            if (display)
                XCloseDisplay(display);
            return;
        }
        XFixesSelectSelectionInput(display, DefaultRootWindow(display), compositorSelection(display),
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        // Xlib buffers the request, and nothing else would send it: this connection is next used
        // when data arrives on it.
        XFlush(display);
        m_watch = display;
        // Read after subscribing, so a change in between still leaves an event for drain().
        m_running = isRunning();
        auto* notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &X11Compositor::drain);
    }

    void drain() {
        bool told = false;
        // The queue must be emptied: events Xlib has already read no longer wake the notifier on
        // the socket.
        while (XPending(m_watch) > 0) {
            XEvent event;
            XNextEvent(m_watch, &event);
            told = told || event.type == m_eventBase + XFixesSelectionNotify;
        }
        if (!told)
            return;
        const bool running = isRunning();
        // One compositor replacing another sends events too, but leaves the answer as it was.
        if (running == m_running)
            return;
        m_running = running;
        qCInfo(compositorLog) << (running ? "A compositor started" : "The compositor stopped");
        Q_EMIT runningChanged();
    }

    Display* m_watch = nullptr;
    int m_eventBase = 0;
    bool m_running = false;
};

} // namespace

std::shared_ptr<Compositor> systemCompositor() {
    // Built on the first call, which must come after the QGuiApplication exists: watch() runs once
    // and does not try again without a display.
    static const auto compositor = std::make_shared<X11Compositor>();
    return compositor;
}

} // namespace corvane
