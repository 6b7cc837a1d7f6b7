/*
 * Builds the core's errors and turns them into two kinds of text: French for the user, English for
 * the logs. The factories fix the case and its one detail (a name, a reason or a limit), and the
 * switches below choose the wording from the case or the download cause. The free functions at the
 * end take an exception pointer, rethrow it to recover its type, and pick the matching text.
 */
#include "kit/app/CorvaneError.h"

namespace corvane {

CorvaneError::CorvaneError(Kind kind, QString text, int limit)
    : m_kind(kind), m_text(std::move(text)), m_limit(limit) {
    // The text is built once and stored, because what() is noexcept and returns a pointer that
    // must stay valid as long as the error does. It needs the case and the reason, which are
    // already set here.
    m_what = logDescription().toUtf8();
}

CorvaneError CorvaneError::selectionTooLong(int limit) { return CorvaneError(Kind::selectionTooLong, {}, limit); }
CorvaneError CorvaneError::excludedApp(const QString& name) { return CorvaneError(Kind::excludedApp, name); }
CorvaneError CorvaneError::modelNotInstalled(const QString& name) { return CorvaneError(Kind::modelNotInstalled, name); }
CorvaneError CorvaneError::modelLoadFailed(const QString& reason) { return CorvaneError(Kind::modelLoadFailed, reason); }
CorvaneError CorvaneError::modelDownloadFailed(const QString& reason, DownloadCause cause) {
    CorvaneError error(Kind::modelDownloadFailed, reason);
    // Set after construction, so what() is already fixed and does not contain the cause. Adding
    // the cause to logDescription() would make the two texts differ.
    error.m_cause = cause;
    return error;
}
CorvaneError CorvaneError::generationFailed(const QString& reason) { return CorvaneError(Kind::generationFailed, reason); }
CorvaneError CorvaneError::storageFailed(const QString& reason) { return CorvaneError(Kind::storageFailed, reason); }

// The technical reason is left out of the load, download, generation and storage messages; it is
// reached through reason(). No default label, so a compiler that checks enum switches can point
// out a case without a message.
QString CorvaneError::userMessage() const {
    switch (m_kind) {
    case Kind::selectionTooLong:
        // A limit of 500 gives "(500 caractères maximum)".
        return QStringLiteral("La sélection est trop longue (%1 caractères maximum).").arg(m_limit);
    case Kind::excludedApp:
        return QStringLiteral("Corvane est désactivée dans ") + m_text + QLatin1Char('.');
    case Kind::modelNotInstalled:
        return QStringLiteral("Le modèle de langue n'est pas encore téléchargé.");
    case Kind::modelLoadFailed:
        return QStringLiteral("Le modèle n'a pas pu être chargé.");
    case Kind::modelDownloadFailed:
        return QStringLiteral("Le téléchargement du modèle a échoué.");
    case Kind::generationFailed:
        return QStringLiteral("Le modèle n'a pas pu répondre.");
    case Kind::storageFailed:
        return QStringLiteral("Ta progression n'a pas pu être enregistrée.");
    case Kind::emptySelection:
        return QStringLiteral("Rien à traiter : sélectionne du texte, puis relance le raccourci.");
    case Kind::secureField:
        return QStringLiteral("Corvane ne lit jamais les champs sécurisés.");
    case Kind::accessibilityDenied:
        return QStringLiteral(
            "Corvane a besoin de l'accessibilité du bureau pour lire et remplacer ta sélection.");
    case Kind::replacementFailed:
        return QStringLiteral("Impossible de remplacer le texte ici. La version corrigée a été copiée.");
    case Kind::malformedResponse:
        return QStringLiteral("La réponse du modèle est inexploitable. Réessaie.");
    }
    return {};
}

// Chosen by the cause alone, without looking at the case: modelDownloadFailed() is the one factory
// that sets a cause, so the other errors stay at unknown and have no advice.
std::optional<QString> CorvaneError::advice() const {
    switch (m_cause) {
    case DownloadCause::unknown:
        return std::nullopt;
    case DownloadCause::noConnection:
        return QStringLiteral(
            "Pas de connexion : vérifie ton accès à Internet, puis relance le téléchargement.");
    case DownloadCause::diskFull:
        return QStringLiteral("Espace disque insuffisant : libère de la place sur ton disque, puis relance "
                              "le téléchargement.");
    case DownloadCause::serverRefused:
        return QStringLiteral("Le serveur refuse le téléchargement pour l'instant : réessaie plus tard.");
    case DownloadCause::corrupted:
        return QStringLiteral("Fichier corrompu à l'arrivée : relance le téléchargement.");
    }
    return std::nullopt;
}

std::optional<QString> CorvaneError::reason() const {
    switch (m_kind) {
    case Kind::modelLoadFailed:
    case Kind::modelDownloadFailed:
    case Kind::generationFailed:
    case Kind::storageFailed:
        return m_text;
    // excludedApp and modelNotInstalled also keep a text, but it is a name and not a reason.
    // Ending here keeps that name out of logDescription().
    default:
        return std::nullopt;
    }
}

const char* kindName(CorvaneError::Kind kind) {
    using K = CorvaneError::Kind;
    switch (kind) {
    case K::selectionTooLong: return "selectionTooLong";
    case K::excludedApp: return "excludedApp";
    case K::modelNotInstalled: return "modelNotInstalled";
    case K::modelLoadFailed: return "modelLoadFailed";
    case K::modelDownloadFailed: return "modelDownloadFailed";
    case K::generationFailed: return "generationFailed";
    case K::storageFailed: return "storageFailed";
    case K::emptySelection: return "emptySelection";
    case K::secureField: return "secureField";
    case K::accessibilityDenied: return "accessibilityDenied";
    case K::replacementFailed: return "replacementFailed";
    case K::malformedResponse: return "malformedResponse";
    }
    return "unknown";
}

QString CorvaneError::logDescription() const {
    QString text = QString::fromLatin1(kindName(m_kind));
    // A reason may be present yet empty, and then no colon is added. storageFailed("disk full")
    // gives "storageFailed: disk full"; excludedApp("Mail") gives just "excludedApp".
    if (auto r = reason(); r && !r->isEmpty())
        text += QStringLiteral(": ") + *r;
    return text;
}

// The pointer must not be null, which std::rethrow_exception requires; the two functions below
// share this rule. A Cancelled is caught as a std::exception and reads "cancelled".
QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneError& e) {
        return e.logDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString userDescription(std::exception_ptr error, const CorvaneError& fallback) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneError& e) {
        // This handler has to come before the std::exception one: CorvaneError derives from it
        // too, and its what() is the English log text.
        return e.userMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Reached by a thrown value that is not a std::exception and so carries no text to show.
        return fallback.userMessage();
    }
}

std::optional<QString> userAdvice(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneError& e) {
        return e.advice();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace corvane
