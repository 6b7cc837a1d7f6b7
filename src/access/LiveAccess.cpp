/*
 * Assembles the selection service from the session's backends: three helpers each turn one field
 * of DesktopBackends into an access object, and selectionService() passes the results on. The
 * clipboard and keyboard helpers end in a fallback object and so do not return null, whereas the
 * window origin may be null.
 */
#include "access/LiveAccess.h"

#include "access/DataControlClipboard.h"
#include "access/InertKeyboard.h"
#include "access/KWinWindowOrigin.h"
#include "access/RemoteDesktopKeyboard.h"
#include "access/SystemClipboard.h"
#include "access/SystemFocusAccess.h"
#include "access/SwayIpc.h"
#include "access/SwayWindowOrigin.h"
#include "access/SystemKeyboard.h"
#include "kit/app/Log.h"

#include <QGuiApplication>

namespace corvane::LiveAccess {

namespace {

std::shared_ptr<ClipboardAccess> clipboardFor(const DesktopBackends& backends) {
    switch (backends.clipboard) {
    case ClipboardBackend::dataControl:
        // A null result is not final: it logs the warning and leaves the switch for the
        // SystemClipboard below, the same one the x11 and none cases use.
        if (auto clipboard = DataControlClipboard::open())
            return clipboard;
        qCWarning(lcAccess, "The compositor offers no data-control clipboard: native applications' copies may "
                            "not be seen");
        break;
    case ClipboardBackend::x11:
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

std::shared_ptr<WindowOrigin> originFor(const DesktopBackends& backends) {
    switch (backends.geometry) {
    case GeometryBackend::kwinScript:
        // The unique_ptr becomes a shared_ptr here. When start() gives null, the result is the
        // same as for a backend without a window origin.
        return KWinWindowOrigin::start();
    case GeometryBackend::swayTree:
        return std::make_shared<SwayWindowOrigin>(SwayIpc::socketPath());
    case GeometryBackend::x11:
    case GeometryBackend::fixedPlace:
        break;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<AtspiSelectionService> selectionService(const DesktopBackends& backends) {
    // C++ leaves the order in which these arguments are evaluated open, so the helpers must not
    // depend on one another having run.
    return std::make_shared<AtspiSelectionService>(
        std::make_shared<SystemFocusAccess>(AtspiBus::shared(), backends.wayland, originFor(backends)),
        clipboardFor(backends),
        keyboardFor(backends));
}

} // namespace corvane::LiveAccess
