/*
 * Maps an install state and a model to the row's hint, button title, action and note in one value,
 * so the title cannot drift from what the button does. It keeps no state and also words the
 * removal alert.
 */
#include "settings/ModelRowContent.h"

#include "kit/models/Percent.h"

namespace corvane {

ModelRowContent ModelRowContent::make(const ModelInstallState& state, const LLMModel& model) {
    const QString size = model.downloadSizeLabel();
    switch (state.kind) {
    case ModelInstallState::Kind::notInstalled:
        return {size + QStringLiteral(" à télécharger, une seule fois."), QStringLiteral("Télécharger"),
                false, Action::download,
                QStringLiteral("Corvane ne peut rien corriger tant que le modèle n'est pas téléchargé.")};
    case ModelInstallState::Kind::downloading:
        // With 42 and a size of "2 Go" the hint reads "Téléchargement… 42 % de 2 Go."; the percent
        // sign standing alone is not a place marker and stays.
        return {
            QStringLiteral("Téléchargement\u2026 %1 % de %2.").arg(Percent::whole(state.fraction)).arg(size),
            QStringLiteral("Annuler"), false, Action::cancel,
            QStringLiteral("Corvane sera prête dès la fin du téléchargement.")};
    // Leaves the switch for the return below, the only destructive result and the only one without
    // a note.
    case ModelInstallState::Kind::ready:
        break;
    }
    return {size + QStringLiteral(", installé sur cet ordinateur."), QStringLiteral("Supprimer"), true,
            Action::remove, std::nullopt};
}

QString ModelRowContent::removalQuestion() {
    return QStringLiteral("Supprimer le modèle ?");
}

QString ModelRowContent::removalDetail(const QString& sizeLabel) {
    return QStringLiteral("Corvane ne pourra plus rien corriger, traduire ni reformuler tant que le modèle "
                          "n'aura pas été téléchargé à nouveau (") +
           sizeLabel + QStringLiteral(").");
}

} // namespace corvane
