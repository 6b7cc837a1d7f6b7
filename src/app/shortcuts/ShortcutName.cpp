/*
 * Maps each shortcut name to its default keys, its former default and its writing mode.
 */
#include "shortcuts/ShortcutName.h"

namespace corvane {

KeyCombination defaultCombination(ShortcutName name) {
    using M = ShortcutModifier;
    const ShortcutModifiers ctrlAlt = M::command | M::option;
    switch (name) {
    case ShortcutName::correct:
        return {Qt::Key_Space, ctrlAlt};
    case ShortcutName::translate:
        // One modifier more than correct, so ShortcutKeys::modifierAdded() gives "Maj" for this
        // pair.
        return {Qt::Key_Space, ctrlAlt | M::shift};
    case ShortcutName::rephrase:
        return {Qt::Key_R, ctrlAlt};
    case ShortcutName::dailyReview:
        // Ctrl+Alt+Shift+R starts the screen recording of GNOME Shell and Cinnamon.
        return {Qt::Key_J, ctrlAlt | M::shift};
    }
    return {};
}

// These are values to compare stored combinations with: changing one changes which recorded
// shortcuts count as an old default that may be replaced.
KeyCombination formerDefaultCombination(ShortcutName name) {
    using M = ShortcutModifier;
    switch (name) {
    case ShortcutName::correct:
        return {Qt::Key_Space, M::option};
    case ShortcutName::translate:
        return {Qt::Key_Space, M::option | M::shift};
    case ShortcutName::rephrase:
        return {Qt::Key_R, M::option};
    case ShortcutName::dailyReview:
        return {Qt::Key_R, M::option | M::shift};
    }
    return {};
}

std::optional<WritingMode> writingMode(ShortcutName name) {
    switch (name) {
    case ShortcutName::correct:
        return WritingMode::correct;
    case ShortcutName::translate:
        return WritingMode::translate;
    case ShortcutName::rephrase:
        return WritingMode::rephrase;
    case ShortcutName::dailyReview:
        // HotkeyBinder takes the lack of a mode to mean the daily review, so another name
        // answering none here would call onReview too.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace corvane
