/*
 * Maps an error to the texts, symbol and action of its card, without touching any widget. The
 * symbol and title are chosen first, then one switch picks the detail and a second one the action,
 * because the two group the kinds differently: modelNotInstalled has both, modelLoadFailed only an
 * action, emptySelection only a detail.
 */
#include "panel/FailureCardContent.h"

#include "access/AccessibilityPermission.h"

namespace corvane {

FailureCardContent FailureCardContent::make(const CorvaneError& error, bool accessibilityTurnedOnThisRun) {
    using Kind = CorvaneError::Kind;
    FailureCardContent content;
    const Kind kind = error.kind();
    // These two kinds share the lock and a fixed title, so the error's own message is not used for
    // them.
    const bool readsNothing = kind == Kind::excludedApp || kind == Kind::secureField;
    content.symbol = readsNothing ? QStringLiteral("lock") : QStringLiteral("exclamationmark.bubble");
    content.title = readsNothing ? QStringLiteral("Corvane ne lit rien ici.") : error.userMessage();
    // Keeps the card from showing without a title when the error has no message.
    if (content.title.isEmpty())
        content.title = QStringLiteral("Une erreur est survenue.");

    switch (kind) {
    case Kind::excludedApp:
        content.detail = error.name() +
                         QStringLiteral(" fait partie des apps exclues dans tes réglages. Rien n'a été lu.");
        break;
    case Kind::modelNotInstalled:
        content.detail = QStringLiteral("Le modèle tourne sur ton ordinateur : rien ne quitte l'appareil.");
        break;
    case Kind::emptySelection:
        // Once accessibility was turned on in this run, the restart note takes the place of the
        // tip about selecting text.
        content.detail =
            accessibilityTurnedOnThisRun
                ? AccessibilityPermission::restartNote()
                : QStringLiteral("Astuce : sans sélection, Corvane prend la phrase sous le curseur "
                                 "quand l'app le permet.");
        break;
    case Kind::secureField:
        content.detail = QStringLiteral("Champ de mot de passe ou marqué confidentiel. Rien n'a été lu.");
        break;
    case Kind::accessibilityDenied:
        content.detail = QStringLiteral(
            "Paramètres du bureau ▸ Accessibilité, puis active les technologies d'assistance.");
        break;
    // The detail stays unset, and FailureCard then adds no line for it.
    default:
        break;
    }

    switch (kind) {
    case Kind::modelNotInstalled:
    case Kind::modelLoadFailed:
        content.primaryTitle = QStringLiteral("Voir le modèle");
        content.primary = Action::openModelSettings;
        break;
    case Kind::generationFailed:
    case Kind::malformedResponse:
        content.primaryTitle = QStringLiteral("Réessayer");
        content.primary = Action::retry;
        break;
    case Kind::accessibilityDenied:
        content.primaryTitle = QStringLiteral("Ouvrir les réglages");
        content.primary = Action::openAccessibilitySettings;
        break;
    // The action stays as constructed; FailureCard adds a second button only when it differs from
    // none.
    default:
        break;
    }
    return content;
}

} // namespace corvane
