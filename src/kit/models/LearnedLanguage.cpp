/*
 * Writes a learned language as two raw strings and reads it back, refusing the whole object if
 * either value is unknown.
 */
#include "kit/models/LearnedLanguage.h"

namespace corvane {

QJsonObject LearnedLanguage::toJson() const {
    return QJsonObject{{QStringLiteral("language"), rawValue(language)}, {QStringLiteral("level"), rawValue(level)}};
}

std::optional<LearnedLanguage> LearnedLanguage::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    // The namespace is spelled out because the member fromJson would otherwise hide the free
    // template.
    const auto language = corvane::fromJson<Language>(object.value(QStringLiteral("language")));
    const auto level = corvane::fromJson<CEFRLevel>(object.value(QStringLiteral("level")));
    if (!language || !level)
        return std::nullopt;
    return LearnedLanguage{*language, *level};
}

} // namespace corvane
