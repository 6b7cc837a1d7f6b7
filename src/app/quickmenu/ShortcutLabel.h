#pragma once

#include <QString>

namespace corvane::ShortcutLabel {

// The short label at the right of a quick-menu row, from a shortcut's display text: the leading
// modifier glyphs, one space, and the key ("⌥ Space", "⌥⇧ R", "⌘ F12", "⌥ Return"). The space bar's
// names (" ", "␣", "⎵", "SPACE", any case) become "Space"; a key name longer than one character is
// capitalised word by word. A text without modifiers or without a key comes back unchanged. The
// text-style selector U+FE0E after the globe glyph does not stop the glyph from counting as a
// modifier.
QString pretty(const QString& displayText);

} // namespace corvane::ShortcutLabel
