/*
 * Registers global shortcuts with the X server and turns its key events into pressed and released
 * signals. grab() resolves a combination to a keycode and modifier mask, then grabs it under a
 * temporary error handler and stores it in m_grabs. From then on the socket notifier calls
 * readEvents(), which matches each press against m_grabs and remembers the match in m_down until
 * that key goes up. ungrab() and the destructor give back what m_grabs lists, so a grab must be in
 * that list to be released.
 */
#include "platform/X11KeyGrabber.h"

#include "kit/app/Log.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>

namespace corvane {

namespace {

// Errors of a grab are collected while it runs; Xlib's error handler is process-wide, so it is
// swapped in around the grab only and the previous one is put back.
Display* g_checked = nullptr;
bool g_grabFailed = false;

// Called by Xlib when it reads an error from the server, not when the request is sent. The two
// tests keep an error of another connection, or of another kind of request, from counting as a
// refused grab. Xlib ignores the returned value.
int recordGrabError(Display* display, XErrorEvent* error) {
    if (display == g_checked && error->request_code == X_GrabKey)
        g_grabFailed = true;
    return 0;
}

// Qt and X both number F1 to F35 without gaps, so the offset carries over: Qt::Key_F5 gives XK_F1
// + 4, which is XK_F5. A key with no match gives NoSymbol, which resolve() turns into an
// unsupported combination.
unsigned long keysymFor(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    // In Qt, Return is the main key and Enter the one on the keypad, so they need different
    // keysyms.
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    default:
        break;
    }
    // Latin-1 keys: the keysym is the character itself, letters in lower case.
    if (key > 0x20 && key <= 0xff)
        return QChar(key).toLower().unicode();
    return NoSymbol;
}

// The shortcut names don't match X's: control is the Super key and command is Ctrl. Control with
// shift thus gives Mod4Mask | ShiftMask, 0x40 | 0x01 = 0x41. The function modifier adds no bit
// here; resolve() has refused it before.
unsigned maskFor(ShortcutModifiers modifiers) {
    unsigned mask = 0;
    if (modifiers.testFlag(ShortcutModifier::control))
        mask |= Mod4Mask; // Super
    if (modifiers.testFlag(ShortcutModifier::option))
        mask |= Mod1Mask; // Alt
    if (modifiers.testFlag(ShortcutModifier::shift))
        mask |= ShiftMask;
    if (modifiers.testFlag(ShortcutModifier::command))
        mask |= ControlMask;
    return mask;
}

// Num Lock has no fixed modifier bit in X, so it is looked up in the server's modifier map: eight
// rows of max_keypermod keycodes. With 4 keys per row, index 17 lies in row 4 and gives 1 << 4,
// Mod2Mask. That usual value is also the answer when there is no map or no Num Lock key in it.
unsigned findNumLockMask(Display* display) {
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return Mod2Mask;
    // This is 0 when no key carries Num Lock. Unused slots of the map are 0 too, so without the
    // test for zero below they would match.
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (numLock && map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

} // namespace

std::unique_ptr<X11KeyGrabber> X11KeyGrabber::open(QObject* parent) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        qCWarning(lcShortcuts, "No X server: global shortcuts are off");
        return nullptr;
    }
    return std::unique_ptr<X11KeyGrabber>(new X11KeyGrabber(display, parent));
}

// Takes over the connection, which the destructor closes. The Num Lock mask must be known before
// the first grab, as grabVariants() builds its masks from it.
X11KeyGrabber::X11KeyGrabber(Display* display, QObject* parent)
    : KeyGrabber(parent), m_display(display), m_root(DefaultRootWindow(display)) {
    Bool supported = False;
    // Without this mode, a held key sends a release before each repeated press, and readEvents()
    // would report both.
    XkbSetDetectableAutoRepeat(m_display, True, &supported);
    m_detectableAutoRepeat = supported;
    if (!supported)
        qCWarning(lcShortcuts, "The X server has no detectable auto-repeat: a held shortcut may fire twice");
    m_numLockMask = findNumLockMask(m_display);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11KeyGrabber::readEvents);
}

// The notifier goes first, so that the event loop no longer watches a socket about to be closed.
X11KeyGrabber::~X11KeyGrabber() {
    m_notifier.reset();
    for (const Grab& grab : m_grabs)
        grabVariants(grab, false);
    // Released before the connection goes: the server may notice a closed connection only later.
    XSync(m_display, False);
    XCloseDisplay(m_display);
}

unsigned X11KeyGrabber::lockMasks() const {
    return m_numLockMask | LockMask;
}

// The keycode is looked up in the keyboard mapping at the time of the call. It is 0 when no key of
// the current layout produces the keysym, and the combination then counts as unsupported.
std::optional<X11KeyGrabber::Grab> X11KeyGrabber::resolve(const KeyCombination& combination) const {
    if (combination.modifiers.testFlag(ShortcutModifier::function))
        return std::nullopt; // no X11 modifier stands for it
    const unsigned long keysym = keysymFor(combination.key);
    if (keysym == NoSymbol)
        return std::nullopt;
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (!keycode)
        return std::nullopt;
    return Grab{combination, keycode, maskFor(combination.modifiers)};
}

// X compares the modifiers of a passive grab exactly, so each state of the lock keys needs a grab
// of its own. With Num Lock on Mod2Mask, Ctrl+Alt (0x0c) is grabbed as 0x0c, 0x1c, 0x0e and 0x1e.
// Both directions use the same list, so releasing covers what grabbing took.
void X11KeyGrabber::grabVariants(const Grab& grab, bool on) {
    for (const unsigned locks : {0u, m_numLockMask, unsigned(LockMask), m_numLockMask | LockMask}) {
        if (on)
            XGrabKey(m_display, int(grab.keycode), grab.mask | locks, m_root, False, GrabModeAsync,
                     GrabModeAsync);
        else
            XUngrabKey(m_display, int(grab.keycode), grab.mask | locks, m_root);
    }
}

// Asking again for a combination already held succeeds without a new request, which keeps m_grabs
// free of duplicates.
KeyGrabber::Result X11KeyGrabber::grab(const KeyCombination& combination) {
    for (const Grab& held : m_grabs)
        if (held.combination == combination)
            return Result::grabbed;
    const auto resolved = resolve(combination);
    if (!resolved)
        return Result::unsupported;

    // Errors of earlier requests are drained first, so they reach the previous handler and are not
    // blamed on this grab.
    XSync(m_display, False);
    g_checked = m_display;
    g_grabFailed = false;
    const auto previous = XSetErrorHandler(recordGrabError);
    grabVariants(*resolved, true);
    // XGrabKey has no reply and its errors come later. This round trip brings them in while our
    // handler is still installed; without it a refused grab would look granted.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    g_checked = nullptr;

    if (g_grabFailed) {
        // Some variants may have succeeded: keep none of a combination we cannot fully hold.
        grabVariants(*resolved, false);
        XFlush(m_display);
        return Result::heldElsewhere;
    }
    m_grabs.push_back(*resolved);
    return Result::grabbed;
}

// A combination that is not held is ignored. If its key is down at this moment, m_down is cleared
// too, so letting the key go emits no release.
void X11KeyGrabber::ungrab(const KeyCombination& combination) {
    const auto it = std::find_if(m_grabs.begin(), m_grabs.end(),
                                 [&](const Grab& g) { return g.combination == combination; });
    if (it == m_grabs.end())
        return;
    grabVariants(*it, false);
    XFlush(m_display);
    if (m_down && m_down->combination == combination)
        m_down.reset();
    m_grabs.erase(it);
}

// XPending() can move several events from the socket into Xlib's queue at once. The loop empties
// that queue, because the notifier watches only the socket and would not fire for events already
// read.
void X11KeyGrabber::readEvents() {
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == MappingNotify) {
            // Updates Xlib's own keyboard tables, so later calls to resolve() look keys up in the
            // new layout.
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        const unsigned keycode = event.xkey.keycode;
        // Clears the lock bits that grabVariants() added: Ctrl+Alt with Num Lock on arrives as
        // 0x1c and becomes 0x0c, the mask stored in the grab.
        const unsigned state = event.xkey.state & ~lockMasks();
        if (event.type == KeyPress) {
            const auto it = std::find_if(m_grabs.begin(), m_grabs.end(), [&](const Grab& g) {
                return g.keycode == keycode &&
                       (state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask)) == g.mask;
            });
            if (it == m_grabs.end())
                continue;
            m_down = *it;
            Q_EMIT pressed(it->combination);
        } else if (m_down && m_down->keycode == keycode) {
            // The modifiers may already be up: the key alone ends the combination.
            const KeyCombination released = m_down->combination;
            // Cleared before the signal, so a slot that calls back into this object finds no key
            // held.
            m_down.reset();
            Q_EMIT this->released(released);
        }
    }
}

} // namespace corvane
