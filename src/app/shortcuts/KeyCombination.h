#pragma once

#include <QFlags>
#include <QString>
#include <optional>

namespace corvane {

// The modifier keys of a global shortcut, named after the glyphs they are shown with. On this desktop
// Option is Alt, Command is Ctrl and Control is the Super key; no X11 modifier stands for Function, so
// only a stored combination can carry it.
enum class ShortcutModifier {
    control = 0x1,
    option = 0x2,
    shift = 0x4,
    command = 0x8,
    function = 0x10,
};
Q_DECLARE_FLAGS(ShortcutModifiers, ShortcutModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(ShortcutModifiers)

// A recorded key combination: a Qt key code (Qt::Key) and its modifiers. Plain value, any thread.
struct KeyCombination {
    int key = 0;
    ShortcutModifiers modifiers;

    // From what a recorder saw: the Qt key and the Qt modifiers of a key event (Ctrl = Command,
    // Alt = Option, Meta = Control).
    static KeyCombination fromQt(int key, Qt::KeyboardModifiers modifiers);

    // The stored form: "Alt+Shift+Space", "Ctrl+F12", "Meta+R" (Qt's portable key text), and back.
    // A text that names no key, or an unknown modifier, reads as none.
    QString storageText() const;
    static std::optional<KeyCombination> fromStorageText(const QString& text);

    // The modifier glyphs in their fixed order (⌃ ⌥ ⇧ ⌘ 🌐︎) followed by the key's text: the
    // upper-cased character, the key's name for keys without one ("F12", "Return"), U+FFFD when
    // neither is known. Option + R gives "⌥R".
    QString displayText() const;
    // The key's part of displayText().
    QString keyText() const;

    bool isSpace() const;

    bool operator==(const KeyCombination&) const = default;
};

// One glyph per modifier, in the fixed order. The Function glyph is the globe U+1F310 followed by the
// text-style selector U+FE0E.
QStringList modifierGlyphs(ShortcutModifiers modifiers);

} // namespace corvane
