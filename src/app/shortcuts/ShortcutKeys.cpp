/*
 * Splits a combination into key cap texts and compares two such splits by those texts, not by key
 * codes.
 */
#include "shortcuts/ShortcutKeys.h"

namespace corvane {

ShortcutKeys ShortcutKeys::from(const KeyCombination& combination) {
    return {modifierNames(combination.modifiers), combination.keyText()};
}

std::optional<ShortcutKeys> ShortcutKeys::ofBound(const ShortcutBinding& binding) {
    if (!binding.isBound())
        return std::nullopt;
    // Tested before the keys, so the desktop's words win when both are set.
    if (!binding.detail.isEmpty())
        return ShortcutKeys{{}, binding.detail};
    if (!binding.keys)
        return std::nullopt;
    return from(*binding.keys);
}

std::optional<QString> ShortcutKeys::modifierAdded(const ShortcutKeys& other) const {
    if (key != other.key)
        return std::nullopt;
    QStringList extra;
    for (const QString& name : other.modifiers)
        if (!modifiers.contains(name))
            extra << name;
    // The size test rejects a swap: from Ctrl Alt to Ctrl Maj, extra holds "Maj", but 2 is not 2 +
    // 1.
    if (extra.size() == 1 && other.modifiers.size() == modifiers.size() + 1)
        return extra.first();
    return std::nullopt;
}

} // namespace corvane
