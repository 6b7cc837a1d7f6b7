#pragma once

#include <QString>

namespace corvane::ShortcutLabel {

// The short label at the right of a quick-menu row, from a shortcut's keys as Corvane shows them
// ("Ctrl+Alt+Space") or as a desktop spells the keys it chose ("CTRL+ALT+space", "<Control><Alt>r"):
// modifiers named Ctrl, Alt, Maj, Super and Fn, joined by "+" to the key; the space bar's names (" ",
// "␣", "⎵", "space", any case) become "Space", a one-character key is upper-cased and a longer key name
// is capitalised word by word. A text without modifiers or without a key comes back unchanged.
QString pretty(const QString& keys);

} // namespace corvane::ShortcutLabel
