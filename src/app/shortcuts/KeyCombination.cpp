#include "shortcuts/KeyCombination.h"

#include <QKeySequence>
#include <QStringList>
#include <array>
#include <utility>

namespace corvane {

namespace {

struct ModifierGlyph {
    ShortcutModifier modifier;
    const char16_t* glyph;
    Qt::KeyboardModifier qt;
};

// The fixed display order.
constexpr std::array<ModifierGlyph, 5> glyphs{{
    {ShortcutModifier::control, u"\u2303", Qt::MetaModifier},
    {ShortcutModifier::option, u"\u2325", Qt::AltModifier},
    {ShortcutModifier::shift, u"\u21E7", Qt::ShiftModifier},
    {ShortcutModifier::command, u"\u2318", Qt::ControlModifier},
    {ShortcutModifier::function, u"\U0001F310\uFE0E", Qt::NoModifier},
}};

// Qt's portable text for Function: Qt has no such modifier, so the stored form names it itself.
const QString functionPrefix = QStringLiteral("Fn+");

} // namespace

KeyCombination KeyCombination::fromQt(int key, Qt::KeyboardModifiers modifiers) {
    KeyCombination combination{key, {}};
    for (const auto& g : glyphs)
        if (g.qt != Qt::NoModifier && modifiers.testFlag(g.qt))
            combination.modifiers |= g.modifier;
    return combination;
}

QString KeyCombination::storageText() const {
    Qt::KeyboardModifiers qt;
    for (const auto& g : glyphs)
        if (modifiers.testFlag(g.modifier))
            qt |= g.qt;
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
    return modifierGlyphs(modifiers).join(QString()) + keyText();
}

QStringList modifierGlyphs(ShortcutModifiers modifiers) {
    QStringList out;
    for (const auto& g : glyphs)
        if (modifiers.testFlag(g.modifier))
            out << QString::fromUtf16(g.glyph);
    return out;
}

} // namespace corvane
