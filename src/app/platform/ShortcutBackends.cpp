/*
 * Opens the key grabber for the backend the probe chose. Each case tries one class's open() and
 * there is no fallback to another backend: a failed open() breaks out to the shared warning and
 * the null return.
 */
#include "platform/ShortcutBackends.h"

#include "access/SwayIpc.h"
#include "kit/app/Log.h"
#include "platform/GnomeKeybindingGrabber.h"
#include "platform/KGlobalAccelKeyGrabber.h"
#include "platform/PortalKeyGrabber.h"
#include "platform/SwayKeyGrabber.h"
#include "platform/X11KeyGrabber.h"

namespace corvane {

std::unique_ptr<KeyGrabber> makeKeyGrabber(const DesktopBackends& backends) {
    switch (backends.shortcuts) {
    // Returns whatever open() gives, so the warning below is not reached from this case.
    case ShortcutBackend::x11Grab:
        return X11KeyGrabber::open();
    case ShortcutBackend::kglobalaccel:
        if (auto grabber = KGlobalAccelKeyGrabber::open())
            return grabber;
        break;
    case ShortcutBackend::swayIpc:
        if (auto grabber = SwayKeyGrabber::open(SwayIpc::socketPath()))
            return grabber;
        break;
    case ShortcutBackend::gnomeKeybinding:
        if (auto grabber = GnomeKeybindingGrabber::open())
            return grabber;
        break;
    case ShortcutBackend::globalShortcutsPortal:
        if (auto grabber = PortalKeyGrabber::open())
            return grabber;
        break;
    // Nothing to open, but the warning is still logged.
    case ShortcutBackend::none:
        break;
    }
    qCWarning(lcShortcuts, "No global shortcut service in this session (%s)",
              qUtf8Printable(describe(backends)));
    return nullptr;
}

} // namespace corvane
