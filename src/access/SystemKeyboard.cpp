/*
 * Synthesizes Ctrl+C and Ctrl+V with XTest and tells whether a modifier key is down. sendCopy()
 * and sendPaste() share send(), which asks keyCode() for the key that types the letter in the
 * current group and uses a fixed key code when there is none.
 */
#include "access/SystemKeyboard.h"

#include "access/X11Display.h"
#include "kit/app/Log.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace corvane {

namespace {
// The C and V keys of a US layout under the evdev key codes.
constexpr unsigned fallbackC = 54;
constexpr unsigned fallbackV = 55;
} // namespace

std::optional<unsigned> SystemKeyboard::keyCode(unsigned long keysym) {
    Display* display = x11Display();
    if (!display)
        return std::nullopt;
    // Without a readable keyboard state the first group, 0, is searched.
    XkbStateRec state{};
    const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    // Level 0 is what a key types without Shift; the lowest matching code wins.
    for (int code = minCode; code <= maxCode; ++code)
        if (XkbKeycodeToKeysym(display, KeyCode(code), group, 0) == keysym)
            return unsigned(code);
    return std::nullopt;
}

void SystemKeyboard::sendCopy() {
    send(XK_c, fallbackC);
}

void SystemKeyboard::sendPaste() {
    send(XK_v, fallbackV);
}

void SystemKeyboard::send(unsigned long keysym, unsigned fallback) {
    Display* display = x11Display();
    int event = 0, error = 0, major = 0, minor = 0;
    const KeyCode control = display ? XKeysymToKeycode(display, XK_Control_L) : 0;
    if (!display || !control || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        qCCritical(lcAccess, "Keystroke not synthesized");
        return;
    }
    // A Cyrillic group has no key that types a Latin "c": keyCode() finds none and code 54 is
    // pressed instead.
    const unsigned key = keyCode(keysym).value_or(fallback);
    // Control goes down first and up last, so that the letter's press and release both fall while
    // it is held.
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
}

bool SystemKeyboard::modifiersHeld() {
    Display* display = x11Display();
    if (!display)
        return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    if (!modifiers)
        return false;
    bool held = false;
    // Every modifier row but Lock (Caps Lock is a latch, not a held key).
    for (int row = 0; row < 8 && !held; ++row) {
        if (row == LockMapIndex)
            continue;
        for (int column = 0; column < modifiers->max_keypermod && !held; ++column) {
            const KeyCode code = modifiers->modifiermap[row * modifiers->max_keypermod + column];
            // The key map holds one bit for each of 256 codes: code 37 is bit 5 of byte 4. Code 0
            // marks an unused slot in the modifier table and is skipped.
            held = code && (keys[code / 8] & (1 << (code % 8)));
        }
    }
    XFreeModifiermap(modifiers);
    return held;
}

} // namespace corvane
