#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// Which way each desktop-facing job is done in this session. On X11 everything goes through the X server;
// in a Wayland session Corvane's own windows stay on XWayland, but shortcuts, the clipboard, synthetic keys,
// window geometry and the end of a showing each need the desktop's own service. chooseBackends() is a pure
// function of the session's facts, so that one table covers every desktop; gather() reads the facts.
//
// How a backend plugs in (one switch per port, each keyed on the value chosen here):
// - shortcuts: makeKeyGrabber() in app/platform/ShortcutBackends.cpp builds the KeyGrabber. A desktop
//   service that binds actions rather than keys answers bindsPerName() and signals namedPressed/Released;
//   a press-only one (the desktop gives no release) answers isPressOnly().
// - clipboard, keystrokes: LiveAccess::selectionService(backends) builds the ClipboardAccess and the
//   KeystrokeSending. A key route that needs the person's consent asks it in KeystrokeSending::prepare(),
//   at the first fallback use; one that has no route answers false there.
// - geometry: FocusedTextElement::windowRelative() marks rectangles that are not screen coordinates; the
//   panel then goes to the fixed place (GNOME) unless a WindowOrigin for the desktop translates them.
// - dismissal: LiveShellWindows::createPanel gives the panel its outside-activity watch: the raw X input
//   watch, or the accessibility events (another application activated, focus moved) and the panel's own
//   Escape key.
// - the quick menu's right-click watch runs only where rightClickWatch says it sees clicks.
namespace corvane {

// What the session tells about itself. Every member is read once, at start-up.
struct DesktopFacts {
    QString sessionType;         // XDG_SESSION_TYPE, lower case
    QStringList desktops;        // XDG_CURRENT_DESKTOP, split at ':'
    bool display = false;        // DISPLAY set: an X server, or XWayland in a Wayland session
    bool waylandDisplay = false; // WAYLAND_DISPLAY set
    int kdeSessionVersion = 0;   // KDE_SESSION_VERSION
    bool swaySocket = false;     // SWAYSOCK set
    // The version of the portal's org.freedesktop.portal.GlobalShortcuts; none when the portal has no
    // such interface (GNOME before 48, or no portal).
    std::optional<uint> globalShortcutsPortal;
    std::optional<uint> remoteDesktopPortal;
    // gnome-shell's major version (org.gnome.Shell ShellVersion); 0 when it does not answer. The portal's
    // interface list alone does not tell GNOME 48 from 43: the frontend lists GlobalShortcuts as soon as any
    // installed backend (another desktop's) has it.
    int gnomeShellVersion = 0;
    bool kglobalaccel = false; // org.kde.kglobalaccel on the session bus
    bool kwin = false;         // org.kde.KWin on the session bus

    bool operator==(const DesktopFacts&) const = default;

    // Only what the environment says: enough for the process entry, before any bus connection.
    static DesktopFacts fromEnvironment(const QProcessEnvironment& environment);
    // The environment's facts and the session bus's. Blocks on the bus for at most a few seconds (the
    // portal may be started on demand). GUI thread, once a QCoreApplication exists.
    static DesktopFacts gather(const QProcessEnvironment& environment);
};

enum class DesktopKind { x11, gnome, plasma, sway, otherWayland };

enum class ShortcutBackend {
    x11Grab,         // X11 key grabs (X11 sessions only: under XWayland they fire only over X11 windows)
    gnomeKeybinding, // GNOME 43-47: custom keybindings of gsd-media-keys running ActivateAction
    globalShortcutsPortal, // org.freedesktop.portal.GlobalShortcuts (GNOME >= 48, Plasma >= 6.1, others)
    kglobalaccel,          // KDE Plasma 5.27 and 6.0: org.kde.kglobalaccel
    swayIpc,               // sway: bindsym ... exec through its IPC socket
    none,                  // nothing binds global keys in this session
};

enum class ClipboardBackend {
    x11,         // QClipboard on X11 or XWayland (XWayland on Mutter sees the native clipboard)
    dataControl, // wlr data-control on a Wayland connection of Corvane's: KWin and sway, where XWayland's view lags
    none,
};

enum class KeystrokeBackend {
    xtest,         // XTest on the X server (reaches no native Wayland application)
    remoteDesktop, // org.freedesktop.portal.RemoteDesktop keysyms, consent asked at the first use
    none,          // no way to type into native applications: the fallback copies and says so
};

enum class GeometryBackend {
    x11,        // accessibility rectangles are screen coordinates
    kwinScript, // KWin script reports the active window's geometry and the pointer
    swayTree,   // sway's get_tree gives the focused window's rectangle
    fixedPlace, // nothing tells where windows are: the panel goes to a fixed place or where last dragged
};

enum class DismissalBackend {
    x11Input,            // XInput2 raw clicks and keys anywhere
    accessibilityEvents, // another application activated or the focus moved (AT-SPI), and Escape
};

struct DesktopBackends {
    DesktopKind desktop = DesktopKind::x11;
    bool wayland = false;
    // A Wayland session without XWayland: Corvane's windows cannot be placed, and no shortcut is bound.
    bool needsXWayland = false;
    ShortcutBackend shortcuts = ShortcutBackend::x11Grab;
    // The shortcut service reports presses only: the capture waits a short fixed time for the person to
    // let go of the modifiers instead of watching them.
    bool shortcutsPressOnly = false;
    ClipboardBackend clipboard = ClipboardBackend::x11;
    KeystrokeBackend keystrokes = KeystrokeBackend::xtest;
    GeometryBackend geometry = GeometryBackend::x11;
    DismissalBackend dismissal = DismissalBackend::x11Input;
    // The quick menu's right-click watch sees clicks (X11 only: XInput2 sees none on Wayland windows).
    bool rightClickWatch = true;

    bool operator==(const DesktopBackends&) const = default;
};

DesktopBackends chooseBackends(const DesktopFacts& facts);

// The Qt platform plugin the process entry should select before QApplication exists: "xcb" in a Wayland
// session with DISPLAY set and QT_QPA_PLATFORM unset (Corvane's windows stay on XWayland, where they are
// placed exactly, stay above and take no focus); nothing otherwise.
std::optional<QByteArray> qtPlatformFor(const DesktopFacts& facts, const QProcessEnvironment& environment);

QString describe(const DesktopBackends& backends);

} // namespace corvane
