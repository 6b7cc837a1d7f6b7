/*
 * Follows key and button presses on the whole desktop over a separate X connection. start()
 * selects raw events on the root window and puts a notifier on the connection's socket; the
 * notifier runs drain(), which turns queued events into Qt signals. m_display doubles as the
 * running state: while it is null the monitor is stopped and the other members mean nothing.
 */
#include "platform/RawInputMonitor.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace corvane {

Q_LOGGING_CATEGORY(rawInputLog, "app.rawinput")

RawInputMonitor::RawInputMonitor(QObject* parent) : QObject(parent) {}

RawInputMonitor::~RawInputMonitor() {
    stop();
}

bool RawInputMonitor::start() {
    if (m_display)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        qCInfo(rawInputLog) << "No X server: global input is not watched";
        return false;
    }
    int opcode = 0, firstEvent = 0, firstError = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        qCInfo(rawInputLog) << "No XInput 2.2: global input is not watched";
        XCloseDisplay(display);
        return false;
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // Xlib buffers requests: the selection has to be sent before the socket is watched for its
    // events.
    XFlush(display);

    m_display = display;
    m_opcode = opcode;
    // Raw events carry key codes, not key symbols, so Escape's code is looked up once here.
    m_escapeKeyCode = XKeysymToKeycode(display, XK_Escape);
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RawInputMonitor::drain);
    return true;
}

void RawInputMonitor::stop() {
    if (!m_display)
        return;
    // The notifier goes first, as it watches the descriptor that XCloseDisplay closes.
    delete m_notifier;
    m_notifier = nullptr;
    // Closing the connection drops its event selection on the server.
    XCloseDisplay(m_display);
    m_display = nullptr;
}

void RawInputMonitor::drain() {
    // A slot may stop the monitor: re-check the connection after every event.
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        // XGetEventData comes last in the test, so an event skipped here has no data to free.
        if (cookie->type != GenericEvent || cookie->extension != m_opcode ||
            !XGetEventData(m_display, cookie))
            continue;
        // Type and detail are copied out because the cookie's data is gone after XFreeEventData.
        const int type = cookie->evtype;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const int detail = raw->detail;
        XFreeEventData(m_display, cookie);

        if (type == XI_RawKeyPress) {
            const bool isEscape = unsigned(detail) == m_escapeKeyCode;
            Q_EMIT keyPressed();
            if (isEscape && m_display)
                Q_EMIT escapePressed();
        } else if (type == XI_RawButtonPress) {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, winX = 0, winY = 0;
            unsigned int buttons = 0;
            // A raw event has no pointer position, so the server is asked: the answer is where the
            // pointer is now, which may differ slightly from where it was pressed.
            XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &winX,
                          &winY, &buttons);
            Q_EMIT buttonPressed(detail, QPoint(rootX, rootY));
        }
    }
}

QPoint RawInputMonitor::toLogical(QPoint devicePixels) {
    // Qt keeps each screen's top-left corner unscaled and scales the rest by the screen's ratio.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // Example: a 1280x720 logical screen at (1920, 0) with ratio 2 covers 2560x1440 device
        // pixels from (1920, 0). Device point (2920, 500) lies in it and becomes (1920 + 1000 / 2,
        // 500 / 2) = (2420, 250).
        const QRect native(logical.topLeft(), logical.size() * ratio);
        if (native.contains(devicePixels))
            return logical.topLeft() + (devicePixels - logical.topLeft()) / ratio;
    }
    // A point on no screen comes back unscaled.
    return devicePixels;
}

} // namespace corvane
