#include "access/LiveAccess.h"

#include "access/InertKeyboard.h"
#include "access/RemoteDesktopKeyboard.h"
#include "access/SystemClipboard.h"
#include "access/SystemFocusAccess.h"
#include "access/SystemKeyboard.h"

#include <QGuiApplication>

namespace corvane::LiveAccess {

namespace {

std::shared_ptr<ClipboardAccess> clipboardFor(const DesktopBackends& backends) {
    switch (backends.clipboard) {
    case ClipboardBackend::x11:
    case ClipboardBackend::dataControl:
    case ClipboardBackend::none:
        break;
    }
    return std::make_shared<SystemClipboard>(QGuiApplication::clipboard());
}

std::shared_ptr<KeystrokeSending> keyboardFor(const DesktopBackends& backends) {
    switch (backends.keystrokes) {
    case KeystrokeBackend::xtest:
        return std::make_shared<SystemKeyboard>();
    case KeystrokeBackend::remoteDesktop:
        return std::make_shared<RemoteDesktopKeyboard>();
    case KeystrokeBackend::none:
        break;
    }
    return std::make_shared<InertKeyboard>();
}

} // namespace

std::shared_ptr<AtspiSelectionService> selectionService(const DesktopBackends& backends) {
    return std::make_shared<AtspiSelectionService>(
        std::make_shared<SystemFocusAccess>(AtspiBus::shared(), backends.wayland), clipboardFor(backends),
        keyboardFor(backends));
}

} // namespace corvane::LiveAccess
