/*
 * Builds the panes' texts from plain values and compares the goal with its bounds, keeping no
 * state.
 */
#include "settings/PaneTexts.h"

#include "kit/settings/AppSettings.h"

namespace corvane::PaneTexts {

QString translateHint(Language native, Language target) {
    return displayName(native) + QStringLiteral(" vers ") + displayName(target).toLower() +
           QStringLiteral(" par défaut.");
}

QString goalText(int goal) {
    return goal == 1 ? QStringLiteral("1 correction") : QStringLiteral("%1 corrections").arg(goal);
}

// Strict, so at dailyGoalMin itself the answer is already no.
bool canDecreaseGoal(int goal) {
    return goal > AppSettings::dailyGoalMin;
}
bool canIncreaseGoal(int goal) {
    return goal < AppSettings::dailyGoalMax;
}

} // namespace corvane::PaneTexts
