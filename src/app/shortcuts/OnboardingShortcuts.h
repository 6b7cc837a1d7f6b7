#pragma once

#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutKeys.h"

#include <functional>

namespace corvane {

// What the onboarding shows for the correcting and translating shortcuts: the binding of each (the keys
// only when they really work, else "Non défini" and why). Both closures run on the GUI thread.
struct OnboardingShortcuts {
    std::function<ShortcutBinding()> correct;
    std::function<ShortcutBinding()> translate;
    // Calls `changed` each time either binding changes, for as long as `context` lives; none when they
    // never change.
    std::function<void(QObject* context, std::function<void()> changed)> watch;

    // The keys to present as working for a binding: none unless it is bound.
    static std::optional<ShortcutKeys> workingKeys(const std::function<ShortcutBinding()>& read);

    // Ctrl+Alt+Space and Ctrl+Alt+Shift+Space, bound, whatever is recorded (snapshots).
    static OnboardingShortcuts defaults();
    // The binding at the moment of each call. `shortcuts` must outlive the value.
    static OnboardingShortcuts live(const GlobalShortcuts& shortcuts);
};

} // namespace corvane
