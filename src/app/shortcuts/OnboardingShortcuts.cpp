/*
 * Supplies the onboarding with functions that read a binding when called, either fixed or backed
 * by GlobalShortcuts, and reduces a reading to the keys that may be shown.
 */
#include "shortcuts/OnboardingShortcuts.h"

namespace corvane {

std::optional<ShortcutKeys> OnboardingShortcuts::workingKeys(const std::function<ShortcutBinding()>& read) {
    // Calling an empty std::function would throw, so a missing reader counts as not bound.
    if (!read)
        return std::nullopt;
    return ShortcutKeys::ofBound(read());
}

OnboardingShortcuts OnboardingShortcuts::defaults() {
    const auto bound = [](ShortcutName name) {
        return [name] {
            return ShortcutBinding{
                ShortcutBinding::State::bound, defaultCombination(name), ShortcutBinding::Reason::none, {}};
        };
    };
    // The empty watch must be tested before it is called.
    return {bound(ShortcutName::correct), bound(ShortcutName::translate), {}};
}

OnboardingShortcuts OnboardingShortcuts::live(const GlobalShortcuts& shortcuts) {
    const auto read = [&shortcuts](ShortcutName name) {
        return [&shortcuts, name] { return shortcuts.binding(name); };
    };
    const auto watch = [&shortcuts](QObject* context, std::function<void()> changed) {
        // With context as the receiver, Qt drops the connection when it is destroyed. Each call of
        // watch adds another connection.
        QObject::connect(&shortcuts, &GlobalShortcuts::bindingChanged, context,
                         [changed = std::move(changed)](ShortcutName name) {
                             if (name == ShortcutName::correct || name == ShortcutName::translate)
                                 changed();
                         });
    };
    return {read(ShortcutName::correct), read(ShortcutName::translate), watch};
}

} // namespace corvane
