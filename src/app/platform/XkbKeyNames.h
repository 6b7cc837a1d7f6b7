#pragma once

#include "shortcuts/KeyCombination.h"

#include <QString>
#include <optional>

// Key combinations in the spellings of Wayland desktops that take shortcuts as text: XKB keysym names
// ("space", "r", "F12", "Return") behind each desktop's modifier names. Plain functions, any thread.
namespace corvane {

// The keysym name of a Qt key; none for a key XKB has no name for.
std::optional<QString> xkbKeyName(int qtKey);

// sway's bindsym form: "Ctrl+Mod1+space" (Mod1 is Alt, Mod4 the Super key). None when a key or the
// Function modifier has no such form.
std::optional<QString> swayKeys(const KeyCombination& combination);
// A bindsym key list as sway reads it, in a canonical form that compares equal whatever the order and
// case of its modifiers: "mod1+ctrl+Space" and "Ctrl+Mod1+space" give the same text.
QString canonicalSwayKeys(const QString& keys);

// GNOME's accelerator form, as its keybinding settings store it: "<Control><Alt>space".
std::optional<QString> gnomeAccelerator(const KeyCombination& combination);
// An accelerator in a canonical form that compares equal whatever the order, case and synonyms of its
// modifiers: "<Primary><Alt>Space" and "<Alt><Control>space" give the same text; empty for no key.
QString canonicalGnomeAccelerator(const QString& accelerator);

// The shortcuts specification's trigger form that the GlobalShortcuts portal takes: "CTRL+ALT+space".
std::optional<QString> portalTrigger(const KeyCombination& combination);

} // namespace corvane
