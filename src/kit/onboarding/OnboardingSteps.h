#pragma once

#include "kit/models/OnboardingStep.h"

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// Every step but the welcome, in order: the steps the caption and the step indicator count.
std::vector<OnboardingStep> numberedOnboardingSteps();
// The step one further or one back, none past either end.
std::optional<OnboardingStep> nextStep(OnboardingStep step);
std::optional<OnboardingStep> previousStep(OnboardingStep step);
// "Étape 1 sur 6 · Accès"; none for the welcome.
std::optional<QString> caption(OnboardingStep step);

} // namespace corvane
