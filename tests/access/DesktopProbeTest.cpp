/*
 * Checks how facts about a desktop session become a choice of backends, without a real session.
 * DesktopFacts holds what is known, chooseBackends() turns it into one DesktopBackends value, and
 * qtPlatformFor() decides separately which Qt platform the application's own windows use. The
 * tests build most facts by hand, because fromEnvironment() is tested apart, on the variables
 * alone. Rows are compared as whole values, so an unexpected change in any compared field fails
 * the row.
 */
#include "access/DesktopProbe.h"

#include <functional>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

using S = ShortcutBackend;
using C = ClipboardBackend;
using K = KeystrokeBackend;
using G = GeometryBackend;
using D = DismissalBackend;

// Describes a Wayland session that also has an X display, with no portal and no desktop service.
// Tests add or take away what their case needs.
DesktopFacts wayland(const char* desktops) {
    DesktopFacts facts;
    facts.sessionType = QStringLiteral("wayland");
    // Splitting an empty string gives a list with one empty name, not an empty list, so
    // wayland("") also covers a blank desktop name.
    facts.desktops = QString::fromLatin1(desktops).split(QLatin1Char(':'));
    facts.display = true;
    facts.waylandDisplay = true;
    return facts;
}

// Takes the facts by value, so the base stays unchanged and one desktop can be built from another,
// as GNOME 48 is from GNOME 43.
DesktopFacts with(DesktopFacts facts, const std::function<void(DesktopFacts&)>& change) {
    change(facts);
    return facts;
}

struct Row {
    const char* session;
    DesktopFacts facts;
    DesktopBackends expected;
};

// Fixes what the Wayland rows have in common: dismissal through accessibility events and no watch
// for right clicks. needsXWayland keeps its default and is set by hand in the one row that needs
// it.
DesktopBackends onWayland(DesktopKind kind, S shortcuts, bool pressOnly, C clipboard, K keys, G geometry) {
    DesktopBackends b;
    b.desktop = kind;
    b.wayland = true;
    b.shortcuts = shortcuts;
    b.shortcutsPressOnly = pressOnly;
    b.clipboard = clipboard;
    b.keystrokes = keys;
    b.geometry = geometry;
    b.dismissal = D::accessibilityEvents;
    b.rightClickWatch = false;
    return b;
}

} // namespace

TEST(DesktopProbe, ChoosesEachDesktopsBackendsFromItsFacts) {
    DesktopFacts x11;
    x11.sessionType = QStringLiteral("x11");
    x11.desktops = {QStringLiteral("XFCE")};
    x11.display = true;
    // A nested Wayland compositor on an X11 desktop does not make the session a Wayland one.
    const DesktopFacts x11WithWaylandSocket = with(x11, [](auto& f) { f.waylandDisplay = true; });

    const DesktopFacts gnome43 = with(wayland("ubuntu:GNOME"), [](auto& f) { f.remoteDesktopPortal = 2; });
    // The shortcuts portal is chosen on GNOME when the interface is present and the shell version
    // is recent enough. The next case has the interface with version 43 and must keep the key
    // binding.
    const DesktopFacts gnome48 = with(gnome43, [](auto& f) {
        f.globalShortcutsPortal = 1;
        f.gnomeShellVersion = 48;
    });
    // Another desktop's portal backend installed beside GNOME 43 makes the frontend list the interface.
    const DesktopFacts gnome43WithAnotherBackend = with(gnome43, [](auto& f) {
        f.globalShortcutsPortal = 1;
        f.gnomeShellVersion = 43;
    });
    const DesktopFacts plasma527 = with(wayland("KDE"), [](auto& f) {
        f.kdeSessionVersion = 5;
        f.globalShortcutsPortal = 1; // present, but binds nothing through the standard calls
        f.remoteDesktopPortal = 1;
        f.kglobalaccel = true;
        f.kwin = true;
    });
    // Only the session version differs from Plasma 5.27. The kglobalaccel service is still there,
    // so this shows that the portal wins over it from version 6.
    const DesktopFacts plasma61 = with(plasma527, [](auto& f) { f.kdeSessionVersion = 6; });
    // The socket leads to sway's own shortcuts and window tree. Without a remote desktop portal
    // there is no way to send keystrokes.
    const DesktopFacts sway = with(wayland("sway"), [](auto& f) { f.swaySocket = true; });
    // A desktop with no branch of its own may use the portal on its presence alone, with no
    // version check.
    const DesktopFacts hyprland = with(wayland("Hyprland"), [](auto& f) { f.globalShortcutsPortal = 1; });
    const DesktopFacts bareWayland = wayland("");
    // Without an X display the X11 clipboard is out of reach. The shortcuts go too, although GNOME
    // 43 alone would get its key binding, while keystrokes stay because they use the remote
    // desktop portal.
    const DesktopFacts gnomeWithoutXWayland = with(gnome43, [](auto& f) { f.display = false; });

    DesktopBackends noXWayland =
        onWayland(DesktopKind::gnome, S::none, false, C::none, K::remoteDesktop, G::fixedPlace);
    noXWayland.needsXWayland = true;

    // A default-constructed DesktopBackends is the X11 answer, so the type's default values are
    // under test in the first two rows.
    const Row rows[] = {
        {"X11", x11, DesktopBackends{}},
        {"X11 with a Wayland socket", x11WithWaylandSocket, DesktopBackends{}},
        {"GNOME 43-47", gnome43,
         onWayland(DesktopKind::gnome, S::gnomeKeybinding, true, C::x11, K::remoteDesktop, G::fixedPlace)},
        {"GNOME 43 with another desktop's portal backend", gnome43WithAnotherBackend,
         onWayland(DesktopKind::gnome, S::gnomeKeybinding, true, C::x11, K::remoteDesktop, G::fixedPlace)},
        {"GNOME 48", gnome48,
         onWayland(DesktopKind::gnome, S::globalShortcutsPortal, false, C::x11, K::remoteDesktop,
                   G::fixedPlace)},
        {"Plasma 5.27", plasma527,
         onWayland(DesktopKind::plasma, S::kglobalaccel, false, C::dataControl, K::remoteDesktop,
                   G::kwinScript)},
        {"Plasma 6.1", plasma61,
         onWayland(DesktopKind::plasma, S::globalShortcutsPortal, false, C::dataControl, K::remoteDesktop,
                   G::kwinScript)},
        {"sway", sway, onWayland(DesktopKind::sway, S::swayIpc, true, C::dataControl, K::none, G::swayTree)},
        {"unknown Wayland desktop with the portal", hyprland,
         onWayland(DesktopKind::otherWayland, S::globalShortcutsPortal, false, C::x11, K::none,
                   G::fixedPlace)},
        {"unknown Wayland desktop without portals", bareWayland,
         onWayland(DesktopKind::otherWayland, S::none, false, C::x11, K::none, G::fixedPlace)},
        {"GNOME without XWayland", gnomeWithoutXWayland, noXWayland},
    };
    for (const Row& row : rows)
        EXPECT_EQ(chooseBackends(row.facts), row.expected)
            << row.session << ": " << qPrintable(describe(chooseBackends(row.facts)));
}

TEST(DesktopProbe, ReadsTheSessionFromTheEnvironment) {
    QProcessEnvironment environment;
    // The capital letter is deliberate: the session type is compared in lower case, so reading has
    // to normalise it.
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("Wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("ubuntu:GNOME"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("6"));
    const DesktopFacts facts = DesktopFacts::fromEnvironment(environment);
    EXPECT_EQ(facts.sessionType, QStringLiteral("wayland"));
    // The variable lists names separated by colons, and their order is kept.
    EXPECT_EQ(facts.desktops, (QStringList{"ubuntu", "GNOME"}));
    EXPECT_TRUE(facts.display && facts.waylandDisplay && !facts.swaySocket);
    EXPECT_EQ(facts.kdeSessionVersion, 6);

    // No session type at all (started from a terminal of a nested session): the Wayland socket decides.
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-1"));
    // The socket counts here because nothing else names the session. In the table above, an
    // explicit "x11" wins over the same socket.
    EXPECT_TRUE(chooseBackends(DesktopFacts::fromEnvironment(bare)).wayland);
}

TEST(DesktopProbe, OwnWindowsStayOnXWaylandUnlessThePersonChoseAPlatform) {
    QProcessEnvironment unset;
    QProcessEnvironment chosen;
    chosen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    DesktopFacts x11;
    x11.sessionType = QStringLiteral("x11");
    x11.display = true;
    const DesktopFacts noXWayland = with(wayland("GNOME"), [](auto& f) { f.display = false; });

    // A Wayland session with an X display gets "xcb". An empty result in the cases below leaves
    // the platform as it is: the person already chose one, there is no X display to use, or the
    // session is X11 anyway.
    EXPECT_EQ(qtPlatformFor(wayland("GNOME"), unset), QByteArray("xcb"));
    EXPECT_EQ(qtPlatformFor(wayland("GNOME"), chosen), std::nullopt);
    EXPECT_EQ(qtPlatformFor(noXWayland, unset), std::nullopt);
    EXPECT_EQ(qtPlatformFor(x11, unset), std::nullopt);
}
