/*
 * Turns a Language into its French and English names and reads one back from loosely written text.
 * Reading compares the whole folded text with the accepted names first, and only then tries its
 * first piece as a raw value. A new language needs an entry in both name switches and in the
 * lookup table.
 */
#include "kit/models/Language.h"

#include "kit/text/TextRules.h"

#include <QRegularExpression>

#include <vector>

namespace corvane {

QString displayName(Language language) {
    switch (language) {
    case Language::french: return QStringLiteral("Français");
    case Language::english: return QStringLiteral("Anglais");
    case Language::spanish: return QStringLiteral("Espagnol");
    case Language::german: return QStringLiteral("Allemand");
    case Language::italian: return QStringLiteral("Italien");
    }
    return {};
}

QString promptName(Language language) {
    switch (language) {
    case Language::french: return QStringLiteral("French");
    case Language::english: return QStringLiteral("English");
    case Language::spanish: return QStringLiteral("Spanish");
    case Language::german: return QStringLiteral("German");
    case Language::italian: return QStringLiteral("Italian");
    }
    return {};
}

QString translateMenuTitle(Language language) {
    return QStringLiteral("Traduire en ") + displayName(language).toLower();
}

std::optional<Language> languageFromLenient(QStringView text) {
    const QString folded = text::folded(text::trimmed(text));
    if (folded.isEmpty())
        return std::nullopt;

    // Entries are in lower case without accents because they are compared for equality with the
    // folded text.
    static const std::array<std::pair<Language, std::vector<const char*>>, 5> names{{
        {Language::french, {"french", "francais"}},
        {Language::english, {"english", "anglais"}},
        {Language::spanish, {"spanish", "espagnol", "espanol"}},
        {Language::german, {"german", "allemand", "deutsch"}},
        {Language::italian, {"italian", "italien", "italiano"}},
    }};
    for (const auto& [language, accepted] : names)
        for (const char* name : accepted)
            if (folded == QLatin1String(name))
                return language;

    // "en-US" is cut to "en" and gives english. Text made only of separators yields no part, so
    // piece keeps the whole text. A two-letter code outside the enum, such as "pt", gives no
    // value.
    QString piece = folded;
    for (const QString& part : folded.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts)) {
        piece = part;
        break;
    }
    if (piece.size() == 2)
        return fromRawValue<Language>(piece);
    return std::nullopt;
}

} // namespace corvane
