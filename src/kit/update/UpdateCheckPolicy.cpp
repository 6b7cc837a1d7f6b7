/*
 * Decides whether an update check may run now, and words the reason when it may not. The order of
 * the tests in refusal settles which reason wins when several hold.
 */
#include "kit/update/UpdateCheckPolicy.h"

namespace corvane::UpdateCheckPolicy {

QString message(Refusal refusal) {
    switch (refusal) {
    case Refusal::modelDownloading:
        return QStringLiteral(
            "Corvane télécharge son modèle. Les mises à jour seront recherchées une fois le "
            "téléchargement terminé.");
    case Refusal::sessionActive:
        return QStringLiteral("Corvane est en train de travailler sur un texte. Les mises à jour seront "
                              "recherchées juste après.");
    case Refusal::onboardingVisible:
        return QStringLiteral(
            "Les mises à jour seront recherchées une fois la présentation de Corvane terminée.");
    }
    return {};
}

std::optional<Refusal> refusal(const Activity& activity, CheckKind kind) {
    if (activity.isModelDownloading)
        return Refusal::modelDownloading;
    // Must stay between the download test and the other two. With a session active and the
    // onboarding visible, a scheduled check gives sessionActive and a user's check gives none.
    if (kind == CheckKind::userInitiated)
        return std::nullopt;
    if (activity.isSessionActive)
        return Refusal::sessionActive;
    if (activity.isOnboardingVisible)
        return Refusal::onboardingVisible;
    return std::nullopt;
}

} // namespace corvane::UpdateCheckPolicy
