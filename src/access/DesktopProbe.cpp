/*
 * Finds out what kind of desktop session is running and picks a backend for each desktop-facing
 * job. The facts come first from the environment and, in a Wayland session, also from blocking
 * calls on the session bus. kindOf() reduces them to one desktop kind, from which chooseBackends()
 * starts with general Wayland choices and then adjusts them per desktop. qtPlatformFor() needs the
 * environment's facts only, so it can be used before any bus call.
 */
#include "access/DesktopProbe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace corvane {

namespace {

// Limits each single property call, not gather() as a whole, which makes several in a row.
constexpr int portalTimeoutMs = 3000;

std::optional<uint> portalVersion(const QString& interface) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << QStringLiteral("version");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint version = reply.arguments().first().value<QDBusVariant>().variant().toUInt(&ok);
    // An answer that is no number counts as no interface, just like an error reply.
    return ok ? std::optional<uint>(version) : std::nullopt;
}

// Asks only whether the name has an owner now, without starting the service. No bus connection
// gives false.
bool onBus(const QString& name) {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(name).value();
}

// An explicit session type wins over WAYLAND_DISPLAY, which decides only for other values, such as
// tty or an empty one.
bool isWayland(const DesktopFacts& facts) {
    if (facts.sessionType == QLatin1String("wayland"))
        return true;
    if (facts.sessionType == QLatin1String("x11"))
        return false;
    return facts.waylandDisplay;
}

// The order matters, as the first match wins. An entry must match as a whole but in any case:
// ubuntu:GNOME is split into two entries, and the second gives gnome. The sway socket identifies
// sway even when the desktop list does not name it.
DesktopKind kindOf(const DesktopFacts& facts) {
    if (!isWayland(facts))
        return DesktopKind::x11;
    const auto named = [&](const char* name) {
        return facts.desktops.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    if (named("GNOME"))
        return DesktopKind::gnome;
    if (named("KDE"))
        return DesktopKind::plasma;
    if (named("sway") || facts.swaySocket)
        return DesktopKind::sway;
    return DesktopKind::otherWayland;
}

} // namespace

DesktopFacts DesktopFacts::fromEnvironment(const QProcessEnvironment& environment) {
    DesktopFacts facts;
    // Lower case is what isWayland() compares with.
    facts.sessionType = environment.value(QStringLiteral("XDG_SESSION_TYPE")).toLower();
    facts.desktops =
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    facts.display = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    facts.waylandDisplay = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // An unset or non-numeric value gives 0, which chooseBackends() treats as older than Plasma 6.
    facts.kdeSessionVersion = environment.value(QStringLiteral("KDE_SESSION_VERSION")).toInt();
    facts.swaySocket = !environment.value(QStringLiteral("SWAYSOCK")).isEmpty();
    return facts;
}

DesktopFacts DesktopFacts::gather(const QProcessEnvironment& environment) {
    DesktopFacts facts = fromEnvironment(environment);
    // An X11 session needs none of the bus facts, so start-up makes no bus call there.
    if (!isWayland(facts))
        return facts;
    facts.globalShortcutsPortal = portalVersion(QStringLiteral("org.freedesktop.portal.GlobalShortcuts"));
    facts.remoteDesktopPortal = portalVersion(QStringLiteral("org.freedesktop.portal.RemoteDesktop"));
    if (kindOf(facts) == DesktopKind::gnome) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, portalTimeoutMs);
        // Only the part before the first dot is kept: 48.1 gives 48. Without an answer the version
        // stays 0, which chooseBackends() takes as older than 48.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            facts.gnomeShellVersion = reply.arguments()
                                          .first()
                                          .value<QDBusVariant>()
                                          .variant()
                                          .toString()
                                          .section(QLatin1Char('.'), 0, 0)
                                          .toInt();
    }
    facts.kglobalaccel = onBus(QStringLiteral("org.kde.kglobalaccel"));
    facts.kwin = onBus(QStringLiteral("org.kde.KWin"));
    return facts;
}

DesktopBackends chooseBackends(const DesktopFacts& facts) {
    // The members' defaults describe X11, so an X11 session returns them untouched. Each backend
    // with an X11 default is set anew below for Wayland.
    DesktopBackends chosen;
    chosen.desktop = kindOf(facts);
    if (chosen.desktop == DesktopKind::x11)
        return chosen;
    chosen.wayland = true;
    chosen.needsXWayland = !facts.display;
    chosen.rightClickWatch = false;
    chosen.dismissal = DismissalBackend::accessibilityEvents;
    chosen.geometry = GeometryBackend::fixedPlace;
    // With XWayland present its clipboard is the general fallback; Plasma and sway replace it
    // further down.
    chosen.clipboard = facts.display ? ClipboardBackend::x11 : ClipboardBackend::none;
    chosen.keystrokes = facts.remoteDesktopPortal ? KeystrokeBackend::remoteDesktop : KeystrokeBackend::none;
    chosen.shortcuts =
        facts.globalShortcutsPortal ? ShortcutBackend::globalShortcutsPortal : ShortcutBackend::none;

    switch (chosen.desktop) {
    case DesktopKind::gnome:
        // GNOME before 48 has no GlobalShortcuts portal: its own custom keybindings run a command, on press.
        if (!facts.globalShortcutsPortal || facts.gnomeShellVersion < 48) {
            chosen.shortcuts = ShortcutBackend::gnomeKeybinding;
            chosen.shortcutsPressOnly = true;
        }
        break;
    case DesktopKind::plasma:
        // Plasma 5.27's portal binds nothing through the standard calls; KGlobalAccel does, with releases.
        if (facts.kdeSessionVersion < 6 || !facts.globalShortcutsPortal)
            chosen.shortcuts = facts.kglobalaccel ? ShortcutBackend::kglobalaccel : ShortcutBackend::none;
        // XWayland's clipboard follows the native one only while an X11 window is active.
        chosen.clipboard = ClipboardBackend::dataControl;
        // Without KWin on the bus the panel keeps the fixed place chosen above.
        if (facts.kwin)
            chosen.geometry = GeometryBackend::kwinScript;
        break;
    case DesktopKind::sway:
        // The socket decides shortcuts and geometry together; without it there are no shortcuts
        // and the fixed place stays. The portals found are not used on sway.
        chosen.shortcuts = facts.swaySocket ? ShortcutBackend::swayIpc : ShortcutBackend::none;
        chosen.shortcutsPressOnly = facts.swaySocket;
        chosen.clipboard = ClipboardBackend::dataControl;
        chosen.keystrokes = KeystrokeBackend::none;
        if (facts.swaySocket)
            chosen.geometry = GeometryBackend::swayTree;
        break;
    // X11 has returned above and is listed only to complete the switch; other Wayland desktops
    // keep the general choices.
    case DesktopKind::x11:
    case DesktopKind::otherWayland:
        break;
    }
    // Without XWayland no panel can be shown where the person works, so no shortcut is offered.
    if (chosen.needsXWayland) {
        // Comes after the switch so that it overrides every desktop's choice of shortcuts.
        chosen.shortcuts = ShortcutBackend::none;
        chosen.shortcutsPressOnly = false;
    }
    return chosen;
}

// A value already in QT_QPA_PLATFORM is respected. A GNOME Wayland session with DISPLAY set and
// that variable empty gives xcb; without DISPLAY there is no X server to use, and Qt is left to
// choose.
std::optional<QByteArray> qtPlatformFor(const DesktopFacts& facts, const QProcessEnvironment& environment) {
    if (kindOf(facts) == DesktopKind::x11 || !facts.display ||
        !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return std::nullopt;
    return QByteArrayLiteral("xcb");
}

// Each table is indexed by its enum's numeric value, so its entries must keep the order of the
// enumerators, and a new enumerator needs an entry at the same place. A sway session with its
// socket and XWayland reads: sway: shortcuts sway IPC (press only), clipboard data-control, keys
// none, geometry sway tree.
QString describe(const DesktopBackends& backends) {
    static const char* const desktops[] = {"X11", "GNOME", "KDE Plasma", "sway", "another Wayland desktop"};
    static const char* const shortcuts[] = {
        "X11 grabs", "GNOME custom keybindings", "GlobalShortcuts portal", "KGlobalAccel", "sway IPC",
        "none"};
    static const char* const clipboards[] = {"X11", "data-control", "none"};
    static const char* const keystrokes[] = {"XTest", "RemoteDesktop portal", "none"};
    static const char* const geometries[] = {"X11", "KWin script", "sway tree", "fixed place"};
    return QStringLiteral("%1%2: shortcuts %3%4, clipboard %5, keys %6, geometry %7")
        .arg(QLatin1String(desktops[int(backends.desktop)]),
             QLatin1String(backends.needsXWayland ? " without XWayland" : ""),
             QLatin1String(shortcuts[int(backends.shortcuts)]),
             QLatin1String(backends.shortcutsPressOnly ? " (press only)" : ""),
             QLatin1String(clipboards[int(backends.clipboard)]),
             QLatin1String(keystrokes[int(backends.keystrokes)]),
             QLatin1String(geometries[int(backends.geometry)]));
}

} // namespace corvane
