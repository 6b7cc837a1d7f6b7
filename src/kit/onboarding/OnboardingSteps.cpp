/*
 * Gives the order, numbering and captions of the onboarding steps. The enumerator values carry the
 * order: nextStep() and previousStep() move by one, and caption() shows the value itself as the
 * step number. This needs consecutive values from welcome at 0 to download at the end. Welcome is
 * left out of the count and has no caption.
 */
#include "kit/onboarding/OnboardingSteps.h"

namespace corvane {

namespace {
QString captionName(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::welcome:
        return {};
    case OnboardingStep::access:
        return QStringLiteral("Accès");
    case OnboardingStep::languages:
        return QStringLiteral("Langues");
    case OnboardingStep::shortcut:
        return QStringLiteral("Raccourci");
    case OnboardingStep::rhythm:
        return QStringLiteral("Progression");
    case OnboardingStep::sharing:
        return QStringLiteral("Partage");
    case OnboardingStep::download:
        return QStringLiteral("Téléchargement");
    }
    return {};
}
} // namespace

// The size of this list is the total shown in captions, so a step added to the enum's cases raises
// it without further change.
std::vector<OnboardingStep> numberedOnboardingSteps() {
    std::vector<OnboardingStep> steps;
    for (const OnboardingStep step : allCases<OnboardingStep>())
        if (step != OnboardingStep::welcome)
            steps.push_back(step);
    return steps;
}

// The check on the last step keeps the cast from producing a value past the enumerators.
std::optional<OnboardingStep> nextStep(OnboardingStep step) {
    if (step == OnboardingStep::download)
        return std::nullopt;
    return static_cast<OnboardingStep>(static_cast<int>(step) + 1);
}

// Likewise stops at welcome, where subtracting one would give -1.
std::optional<OnboardingStep> previousStep(OnboardingStep step) {
    if (step == OnboardingStep::welcome)
        return std::nullopt;
    return static_cast<OnboardingStep>(static_cast<int>(step) - 1);
}

std::optional<QString> caption(OnboardingStep step) {
    if (step == OnboardingStep::welcome)
        return std::nullopt;
    // Each arg() fills the lowest marker left, so the calls must follow the order number, total,
    // name. A step with value 2 among six numbered ones starts with "Étape 2 sur 6".
    return QStringLiteral("Étape %1 sur %2 · %3")
        .arg(static_cast<int>(step))
        .arg(numberedOnboardingSteps().size())
        .arg(captionName(step));
}

} // namespace corvane
