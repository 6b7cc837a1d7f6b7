/*
 * Turns the install state of the language model into the texts, fraction and flags of the download
 * step. It keeps no state: of() builds a new value from its arguments, with one return for each
 * kind of state. Error and advice matter only while the model is not installed.
 */
#include "kit/onboarding/OnboardingDownload.h"

#include "kit/models/Percent.h"

namespace corvane {

// The designated initializers must follow the order in which the fields are declared in the
// struct, so moving a field there means moving it in all three returns.
OnboardingDownload OnboardingDownload::of(const ModelInstallState& state, const LLMModel& model,
                                          const std::optional<QString>& error,
                                          const std::optional<QString>& advice) {
    // Converted once to double, because the same total is later multiplied by a fraction and
    // formatted.
    const double total = static_cast<double>(model.downloadSizeBytes);
    const QString totalLabel = gigabytesLabel(total);
    switch (state.kind) {
    case ModelInstallState::Kind::notInstalled:
        return {
            .headline = QStringLiteral("Il manque le modèle de langue"),
            .message = QStringLiteral("Corvane en a besoin pour corriger, traduire et reformuler. Relance le "
                                      "téléchargement pour terminer."),
            .title = QStringLiteral("Modèle de langue à télécharger"),
            .trailing = totalLabel,
            .fraction = 0,
            .note = !error ? QStringLiteral(
                                 "Une seule fois. Ensuite tout tourne sur ton ordinateur, sans Internet.")
                    : advice ? *error + QLatin1Char('\n') + *advice
                             : *error,
            .isReady = false,
            .canRetry = true,
        };
    case ModelInstallState::Kind::downloading: {
        const double f = state.fraction;
        return {
            .headline = QStringLiteral("Encore un instant"),
            .message =
                QStringLiteral("Corvane finit de télécharger son modèle de langue. Le téléchargement a "
                               "démarré dès l'ouverture, il ne reste qu'à attendre la fin."),
            .title = QStringLiteral("Téléchargement du modèle de langue"),
            .trailing = QStringLiteral("%1 sur %2 · %3 %")
                            .arg(gigabytesLabel(total * Percent::clamped(f)), totalLabel)
                            .arg(Percent::whole(f)),
            .fraction = f,
            .note =
                QStringLiteral("Une seule fois. Ensuite tout tourne sur ton ordinateur, sans Internet. Garde "
                               "cette fenêtre ouverte."),
            .isReady = false,
            .canRetry = false,
        };
    }
    case ModelInstallState::Kind::ready:
        // Leaves the switch so that the final return serves the ready state and also ends the
        // function for a value outside the enumerators.
        break;
    }
    return {
        .headline = QStringLiteral("Tout est prêt"),
        .message = QStringLiteral("Corvane va se ranger dans la zone de notification. Elle reste discrète "
                                  "jusqu'à ton raccourci."),
        .title = QStringLiteral("Modèle de langue installé"),
        .trailing = totalLabel,
        .fraction = 1.0,
        .note = QStringLiteral("Une seule fois. Tout tourne maintenant sur ton ordinateur, sans Internet."),
        .isReady = true,
        .canRetry = false,
    };
}

} // namespace corvane
