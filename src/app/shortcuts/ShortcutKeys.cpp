#include "shortcuts/ShortcutKeys.h"

#include "kit/text/TextRules.h"

namespace corvane {

ShortcutKeys ShortcutKeys::from(const KeyCombination& combination) {
    ShortcutKeys keys;
    keys.modifiers = modifierGlyphs(combination.modifiers);
    if (combination.isSpace()) {
        keys.key = QStringLiteral("Space");
        return keys;
    }
    // The display text starts with one user-perceived character per modifier (the globe and its
    // selector make one).
    const QString display = combination.displayText();
    const auto boundaries = text::graphemeBoundaries(display);
    const qsizetype skip = std::min<qsizetype>(keys.modifiers.size(), boundaries.size() - 1);
    keys.key = display.mid(boundaries[skip]);
    return keys;
}

std::optional<ShortcutKeys> ShortcutKeys::ofBound(const ShortcutBinding& binding) {
    if (!binding.isBound() || !binding.keys)
        return std::nullopt;
    return from(*binding.keys);
}

std::optional<QString> ShortcutKeys::modifierAdded(const ShortcutKeys& other) const {
    if (key != other.key)
        return std::nullopt;
    QStringList extra;
    for (const QString& glyph : other.modifiers)
        if (!modifiers.contains(glyph))
            extra << glyph;
    if (extra.size() == 1 && other.modifiers.size() == modifiers.size() + 1)
        return extra.first();
    return std::nullopt;
}

} // namespace corvane
