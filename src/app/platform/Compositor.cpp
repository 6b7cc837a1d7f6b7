#include "platform/Compositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <X11/Xlib.h>

namespace corvane {

namespace {

class X11Compositor : public Compositor {
public:
    bool isRunning() const override {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display* display = x11 ? x11->display() : nullptr;
        if (!display)
            return false;
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
        const Atom selection = XInternAtom(display, name.constData(), False);
        return selection != None && XGetSelectionOwner(display, selection) != None;
    }
};

} // namespace

std::shared_ptr<Compositor> systemCompositor() {
    static const auto compositor = std::make_shared<X11Compositor>();
    return compositor;
}

} // namespace corvane
