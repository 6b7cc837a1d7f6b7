#pragma once

#include "kit/models/Language.h"

#include <QString>

namespace corvane {

// The few texts of the panes that depend on settings. Display-free.
namespace PaneTexts {

// "Français vers anglais par défaut.": the native name as it is, the target's in lower case.
QString translateHint(Language native, Language target);

// The daily goal stepper: "1 correction", "5 corrections"; each button stops at the goal's bounds.
QString goalText(int goal);
bool canDecreaseGoal(int goal);
bool canIncreaseGoal(int goal);

} // namespace PaneTexts
} // namespace corvane
