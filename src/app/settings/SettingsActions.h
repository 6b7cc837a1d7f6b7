#pragma once

#include <functional>

namespace corvane {

// The three things the panes ask of the application. Each does nothing unless the shell fills it:
// pick an application to exclude, clear the history (the shell confirms first), check for updates.
// GUI thread only.
struct SettingsActions {
    std::function<void()> pickExcludedApp = [] {};
    std::function<void()> clearHistory = [] {};
    std::function<void()> checkForUpdates = [] {};
};

} // namespace corvane
