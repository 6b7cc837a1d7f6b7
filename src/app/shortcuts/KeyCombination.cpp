#include "shortcuts/KeyCombination.h"

#include <QKeySequence>
#include <QStringList>
#include <array>
#include <utility>

namespace corvane {

namespace {

struct ModifierName {
    ShortcutModifier modifier;
    const char16_t* name;
    Qt::KeyboardModifier qt;
};

// The fixed display order, as the Linux desktops name the keys in French.
constexpr std::array<ModifierName, 5> names{{
    {ShortcutModifier::command, u"Ctrl", Qt::ControlModifier},
    {ShortcutModifier::option, u"Alt", Qt::AltModifier},
    {ShortcutModifier::shift, u"Maj", Qt::ShiftModifier},
    {ShortcutModifier::control, u"Super", Qt::MetaModifier},
    {ShortcutModifier::function, u"Fn", Qt::NoModifier},
}};

// Keys drawn by a symbol rather than a word.
struct KeySymbol {
    int key;
    const char16_t* text;
};
constexpr std::array<KeySymbol, 9> keySymbols{{
    {Qt::Key_Space, u"Space"},
    {Qt::Key_Return, u"\u21B5"},
    {Qt::Key_Enter, u"\u21B5"},
    {Qt::Key_Tab, u"\u21E5"},
    {Qt::Key_Backspace, u"\u232B"},
    {Qt::Key_Left, u"\u2190"},
    {Qt::Key_Right, u"\u2192"},
    {Qt::Key_Up, u"\u2191"},
    {Qt::Key_Down, u"\u2193"},
}};

// Qt's portable text for Function: Qt has no such modifier, so the stored form names it itself.
const QString functionPrefix = QStringLiteral("Fn+");

} // namespace

KeyCombination KeyCombination::fromQt(int key, Qt::KeyboardModifiers modifiers) {
    KeyCombination combination{key, {}};
    for (const auto& n : names)
        if (n.qt != Qt::NoModifier && modifiers.testFlag(n.qt))
            combination.modifiers |= n.modifier;
    return combination;
}

QString KeyCombination::storageText() const {
    Qt::KeyboardModifiers qt;
    for (const auto& n : names)
        if (modifiers.testFlag(n.modifier))
            qt |= n.qt;
    const QString text =
        QKeySequence(QKeyCombination(qt, static_cast<Qt::Key>(key))).toString(QKeySequence::PortableText);
    return modifiers.testFlag(ShortcutModifier::function) ? functionPrefix + text : text;
}

std::optional<KeyCombination> KeyCombination::fromStorageText(const QString& text) {
    QString rest = text;
    const bool function = rest.startsWith(functionPrefix);
    if (function)
        rest.remove(0, functionPrefix.size());
    const QKeySequence sequence = QKeySequence::fromString(rest, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination qt = sequence[0];
    if (qt.key() == Qt::Key_unknown || qt.key() == 0)
        return std::nullopt;
    KeyCombination combination = fromQt(qt.key(), qt.keyboardModifiers());
    if (function)
        combination.modifiers |= ShortcutModifier::function;
    // A text Qt only half understood ("Hyper+R") must not become another combination.
    if (combination.storageText() != text)
        return std::nullopt;
    return combination;
}

bool KeyCombination::isSpace() const {
    return key == Qt::Key_Space;
}

QString KeyCombination::keyText() const {
    for (const auto& symbol : keySymbols)
        if (symbol.key == key)
            return QString::fromUtf16(symbol.text);
    // Keys with a printable character show it upper-cased; Qt's key codes for them are the
    // character's own code (Latin-1 and beyond), letters already in upper case.
    const bool printable = key > 0x20 && key < 0x01000000 && QChar::isPrint(static_cast<char32_t>(key));
    if (printable) {
        const char32_t c = static_cast<char32_t>(key);
        return QString::fromUcs4(&c, 1).toUpper();
    }
    const QString name = QKeySequence(key).toString(QKeySequence::NativeText);
    return name.isEmpty() ? QStringLiteral("\uFFFD") : name;
}

QString KeyCombination::displayText() const {
    return (modifierNames(modifiers) << keyText()).join(QLatin1Char('+'));
}

QStringList modifierNames(ShortcutModifiers modifiers) {
    QStringList out;
    for (const auto& n : names)
        if (modifiers.testFlag(n.modifier))
            out << QString::fromUtf16(n.name);
    return out;
}

} // namespace corvane
