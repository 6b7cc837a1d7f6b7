#pragma once

#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutKeys.h"

#include <functional>

namespace corvane {

// The combinations the onboarding shows for correcting and translating. Both closures run on the GUI
// thread and answer none when nothing is recorded.
struct OnboardingShortcuts {
    std::function<std::optional<ShortcutKeys>()> correct;
    std::function<std::optional<ShortcutKeys>()> translate;

    // Alt+Space and Alt+Shift+Space, whatever is recorded (snapshots).
    static OnboardingShortcuts defaults();
    // What is recorded at the moment of each call. `shortcuts` must outlive the value.
    static OnboardingShortcuts live(const GlobalShortcuts& shortcuts);
};

} // namespace corvane
