/*
 * Maps a language to one of the engine's voice identifiers, falling back on the list's own order
 * when the preferred voice is absent.
 */
#include "panel/SpeechVoices.h"

namespace corvane::SpeechVoices {

QString preferred(Language language) {
    switch (language) {
    case Language::french:
        return QStringLiteral("fr-fr");
    case Language::english:
        return QStringLiteral("en-us");
    case Language::spanish:
        return QStringLiteral("es");
    case Language::german:
        return QStringLiteral("de");
    case Language::italian:
        return QStringLiteral("it");
    }
    // Reached only by a value outside the cases above.
    return {};
}

std::optional<QString> identifier(Language language, const QStringList& available) {
    const QString best = preferred(language);
    if (available.contains(best))
        return best;
    const QString code = rawValue(language);
    for (const QString& id : available) {
        // The hyphen keeps a code from matching a longer one: "en" accepts "en-gb" but not "enm".
        if (id == code || id.startsWith(code + QLatin1Char('-')))
            return id;
    }
    return std::nullopt;
}

} // namespace corvane::SpeechVoices
