/*
 * Gives the desktop tests a window manager, child processes, synthetic input and a competing key
 * grab on a real X server. The helpers that talk to Xlib open connections of their own, so the
 * server treats them as clients separate from Qt's. Waiting is done by polling while Qt's event
 * loop runs, so a QCoreApplication must exist before the waiting helpers are called. The only
 * shared state is the window manager process, which ensureWindowManager may start and
 * stopWindowManager ends.
 */
#include "DesktopSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace corvane::test {

namespace {
// Set only when ensureWindowManager started openbox itself; a window manager that was already
// running is therefore left alone at the end.
std::unique_ptr<QProcess> g_windowManager;

bool windowManagerRuns() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reading a property that does not exist also returns Success, with a count of 0, so the count
    // is what decides.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       count == 1;
    // Xlib allocates a buffer even for a property of zero length, so the pointer decides about
    // freeing, not the count.
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return found;
}

// The window manager announces itself before it handles its first requests: a window mapped in between
// stays unmapped. Managing a window of our own shows that it has started handling them.
bool windowManagerMapsWindows() {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    // A child of the root window: its map request is redirected to the window manager, and it
    // becomes viewable only once that has handled the request.
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    XFlush(d);
    bool mapped = false;
    QElapsedTimer timer;
    timer.start();
    // Gives up after a second so that the caller can try again with a new window, since a window
    // whose request was missed would stay unmapped.
    while (!mapped && timer.elapsed() < 1000) {
        XWindowAttributes attributes;
        mapped = XGetWindowAttributes(d, probe, &attributes) && attributes.map_state == IsViewable;
        if (!mapped)
            QThread::msleep(10);
    }
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return mapped;
}
} // namespace

void ensureWindowManager() {
    if (windowManagerRuns())
        return;
    g_windowManager = std::make_unique<QProcess>();
    g_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    g_windowManager->start(QStringLiteral("openbox"), {});
    g_windowManager->waitForStarted();
    // The order of the two checks matters: with no window manager the server maps the probe
    // itself, which would look like success.
    waitUntil([] { return windowManagerRuns() && windowManagerMapsWindows(); }, 10000);
}

void stopWindowManager() {
    if (!g_windowManager)
        return;
    g_windowManager->terminate();
    g_windowManager->waitForFinished(3000);
    // Destroying a QProcess that is still running kills it, so openbox does not outlive this call
    // even if it ignored the request to terminate.
    g_windowManager.reset();
}

// The condition is tested before the time, so it runs at least once even with a timeout of 0. It
// may run many times, so a condition with side effects has to bear repeating.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

// Lets a fixed time pass, which is what a test needs before it asserts that something did not
// happen.
void pump(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool showActive(QWidget& window, int timeoutMs) {
    window.show();
    QElapsedTimer asked;
    return waitUntil(
        [&] {
            if (window.isActiveWindow())
                return true;
            // The timer is invalid until the first request, so that one goes out on the first pass
            // and later ones at least 500 ms apart.
            if (!asked.isValid() || asked.elapsed() >= 500) {
                window.activateWindow();
                asked.start();
            }
            return false;
        },
        timeoutMs);
}

// Relies on the window manager's client list and on the process id each client sets on its window;
// the first match in the list wins.
QRect windowOfProcess(qint64 pid) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    QRect found;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), clients, 0, 1024, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        // Xlib returns 32-bit property items as an array of longs, 8 bytes each on 64-bit Linux,
        // which is why the casts here and for the process id use long-sized types.
        const Window* windows = reinterpret_cast<Window*>(data);
        for (unsigned long i = 0; i < count && found.isEmpty(); ++i) {
            unsigned char* pidData = nullptr;
            unsigned long pidCount = 0;
            if (XGetWindowProperty(d, windows[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &pidCount, &after, &pidData) == Success &&
                pidData) {
                if (pidCount == 1 && qint64(*reinterpret_cast<unsigned long*>(pidData)) == pid) {
                    XWindowAttributes attributes;
                    Window child = 0;
                    int x = 0, y = 0;
                    XGetWindowAttributes(d, windows[i], &attributes);
                    // The window's own x and y are relative to its parent, often the window
                    // manager's frame, so its origin is translated to the root.
                    XTranslateCoordinates(d, windows[i], DefaultRootWindow(d), 0, 0, &x, &y, &child);
                    found = QRect(x, y, attributes.width, attributes.height);
                }
                XFree(pidData);
            }
        }
        XFree(data);
    }
    XCloseDisplay(d);
    return found;
}

// The total includes descriptors of Qt and the standard streams, so tests compare two counts.
int openDescriptorCount() {
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

ScopedProcess::ScopedProcess(const QString& program, const QStringList& arguments)
    : m_process(std::make_unique<QProcess>()) {
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, arguments);
    m_process->waitForStarted();
}

ScopedProcess::~ScopedProcess() {
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->terminate();
    // Terminating can be ignored, killing cannot; together the waits last about 6 seconds at most.
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

ScopedTray::ScopedTray()
    : m_trayer(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                QStringLiteral("true")}) {
    // On a timeout the object still exists, so a test has to check isAvailable() first.
    m_available = waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
}

FakeInput::FakeInput() : m_display(XOpenDisplay(nullptr)) {}

FakeInput::~FakeInput() {
    if (m_display)
        XCloseDisplay(m_display);
}

// The keysym only selects a physical key: XK_r types a capital if Shift is held. CurrentTime is 0
// and serves here as the delay in milliseconds.
void FakeInput::key(unsigned long keysym, bool down) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down, CurrentTime);
    // XTest requests wait in the client's buffer and expect no reply; without the flush the event
    // could stay there.
    XFlush(m_display);
}

void FakeInput::tap(unsigned long keysym) {
    key(keysym, true);
    key(keysym, false);
}

void FakeInput::button(int button, bool down) {
    XTestFakeButtonEvent(m_display, unsigned(button), down, CurrentTime);
    XFlush(m_display);
}

void FakeInput::click(int b) {
    button(b, true);
    button(b, false);
}

void FakeInput::moveTo(int x, int y) {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
}

ForeignKeyGrab::ForeignKeyGrab(unsigned long keysym, unsigned modifiers)
    : m_display(XOpenDisplay(nullptr)), m_keysym(keysym), m_modifiers(modifiers) {
    XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, DefaultRootWindow(m_display), False,
             GrabModeAsync, GrabModeAsync);
    // Waits until the server has processed the grab, so that a grab tried after the constructor
    // returns finds the keys taken.
    XSync(m_display, False);
}

ForeignKeyGrab::~ForeignKeyGrab() {
    XUngrabKey(m_display, XKeysymToKeycode(m_display, m_keysym), m_modifiers, DefaultRootWindow(m_display));
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

} // namespace corvane::test
