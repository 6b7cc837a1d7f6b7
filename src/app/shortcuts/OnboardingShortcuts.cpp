#include "shortcuts/OnboardingShortcuts.h"

namespace corvane {

OnboardingShortcuts OnboardingShortcuts::defaults() {
    return {
        [] { return std::optional(ShortcutKeys::from(defaultCombination(ShortcutName::correct))); },
        [] { return std::optional(ShortcutKeys::from(defaultCombination(ShortcutName::translate))); },
    };
}

OnboardingShortcuts OnboardingShortcuts::live(const GlobalShortcuts& shortcuts) {
    const auto read = [&shortcuts](ShortcutName name) {
        return [&shortcuts, name]() -> std::optional<ShortcutKeys> {
            if (const auto combination = shortcuts.combination(name))
                return ShortcutKeys::from(*combination);
            return std::nullopt;
        };
    };
    return {read(ShortcutName::correct), read(ShortcutName::translate)};
}

} // namespace corvane
