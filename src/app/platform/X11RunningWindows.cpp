#include "platform/X11RunningWindows.h"

#include "access/X11Display.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane {

namespace {

std::vector<unsigned long> cardinals(Display* display, Window window, const char* name, Atom kind,
                                     long most) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    const Atom property = XInternAtom(display, name, False);
    if (XGetWindowProperty(display, window, property, 0, most, False, kind, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32)
            out.assign(reinterpret_cast<unsigned long*>(data),
                       reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return out;
}

} // namespace

QList<RunningWindow> x11RunningWindows() {
    Display* display = x11Display();
    if (!display)
        return {};
    const qint64 ownProcess = QCoreApplication::applicationPid();
    QList<RunningWindow> found;
    for (unsigned long window :
         cardinals(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW, 4096)) {
        XClassHint hint{};
        if (!XGetClassHint(display, Window(window), &hint))
            continue;
        const QString windowClass = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (windowClass.isEmpty())
            continue;
        const auto pid = cardinals(display, Window(window), "_NET_WM_PID", XA_CARDINAL, 1);
        const qint64 processID = pid.empty() ? 0 : qint64(pid.front());
        if (processID == ownProcess)
            continue;
        QString program;
        if (processID > 0)
            program = QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(processID)).symLinkTarget())
                          .fileName();
        found.append(RunningWindow{windowClass, program});
    }
    return found;
}

} // namespace corvane
