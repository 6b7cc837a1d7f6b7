#pragma once

namespace corvane::UpdateReminder {

// The updater shows its own window for a scheduled update only when it was found while Corvane was
// in immediate focus; otherwise the application announces it gently.
inline bool leavesTheWindowToUpdater(bool foundInImmediateFocus) {
    return foundInImmediateFocus;
}

// The application's own reminder is needed only when the updater does not show the update and the
// user did not ask for the check.
inline bool isNeeded(bool updaterShowsTheUpdate, bool askedByTheUser) {
    return !updaterShowsTheUpdate && !askedByTheUser;
}

} // namespace corvane::UpdateReminder
