#pragma once

#include "shortcuts/KeyCombination.h"
#include "shortcuts/ShortcutBinding.h"

#include <QStringList>
#include <optional>

namespace corvane {

// The display form of a recorded combination, drawn as key caps by the onboarding, its tip and the
// snapshots: one name per modifier in the fixed order Ctrl, Alt, Maj, Super, Fn, and the main key's text
// (KeyCombination::keyText(): "Space", a symbol, the upper-cased character or the key's name). Plain
// value, any thread.
struct ShortcutKeys {
    QStringList modifiers;
    QString key;

    static ShortcutKeys from(const KeyCombination& combination);
    // The keys of a binding that works; none for one that is not bound. Keys a desktop chose itself come as
    // its own words in `key`, with no modifier: they are drawn as they are, never re-spelt.
    static std::optional<ShortcutKeys> ofBound(const ShortcutBinding& binding);

    // The one modifier that turns this combination into `other` (Ctrl Alt Space → Ctrl Alt Maj Space
    // gives "Maj"): none when the keys differ, or when `other` does not hold exactly one modifier more.
    std::optional<QString> modifierAdded(const ShortcutKeys& other) const;

    bool operator==(const ShortcutKeys&) const = default;
};

} // namespace corvane
