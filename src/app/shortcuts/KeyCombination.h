#pragma once

#include <QFlags>
#include <QString>
#include <optional>

namespace corvane {

// The modifier keys of a global shortcut. The enumerators keep the names under which combinations are
// stored: Command is Ctrl, Option is Alt and Control is the Super key; no X11 modifier stands for
// Function, so only a stored combination can carry it.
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
    // Alt = Option, Meta = Control, the Super key).
    static KeyCombination fromQt(int key, Qt::KeyboardModifiers modifiers);

    // The stored form: "Alt+Shift+Space", "Ctrl+F12", "Meta+R" (Qt's portable key text), and back.
    // A text that names no key, or an unknown modifier, reads as none.
    QString storageText() const;
    static std::optional<KeyCombination> fromStorageText(const QString& text);

    // The modifier names in their fixed order (Ctrl, Alt, Maj, Super, Fn) and the key's text, joined by
    // "+": "Ctrl+Alt+R", "Ctrl+Alt+Maj+Space". The key's text is "Space", a symbol for Return, Tab,
    // Backspace and the arrows (↵ ⇥ ⌫ ← → ↑ ↓), the upper-cased character, the key's name for other keys
    // ("F12"), U+FFFD when none is known.
    QString displayText() const;
    // The key's part of displayText().
    QString keyText() const;

    bool isSpace() const;

    bool operator==(const KeyCombination&) const = default;
};

// One name per modifier, in the fixed order.
QStringList modifierNames(ShortcutModifiers modifiers);

} // namespace corvane
