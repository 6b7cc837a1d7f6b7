/*
 * Walks the window manager's client list and turns each window into a class name and a program
 * name. Windows without a class are skipped, as are those of this process.
 */
#include "platform/X11RunningWindows.h"

#include "access/X11Display.h"
#include "access/X11Windows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane {

QList<RunningWindow> x11RunningWindows() {
    Display* display = x11Display();
    if (!display)
        return {};
    const qint64 ownProcess = QCoreApplication::applicationPid();
    QList<RunningWindow> found;
    static const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    for (unsigned long window :
         X11Windows::property(display, DefaultRootWindow(display), clientList, XA_WINDOW, 4096)) {
        XClassHint hint{};
        if (!XGetClassHint(display, Window(window), &hint))
            continue;
        // Xlib allocates both strings of the hint, so the class is copied into a QString before
        // they are freed.
        const QString windowClass = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (windowClass.isEmpty())
            continue;
        const auto pid = X11Windows::property(display, window, pidAtom, XA_CARDINAL, 1);
        // A window that states no process ID gets 0; it stays in the list, with an empty program
        // name.
        const qint64 processID = pid.empty() ? 0 : qint64(pid.front());
        if (processID == ownProcess)
            continue;
        QString program;
        // The exe link in /proc points to the running binary: a target of /usr/bin/foo gives
        // "foo". The name stays empty when the link can't be read.
        if (processID > 0)
            program = QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(processID)).symLinkTarget())
                          .fileName();
        found.append(RunningWindow{windowClass, program});
    }
    return found;
}

} // namespace corvane
