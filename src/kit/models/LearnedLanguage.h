#pragma once

#include "kit/models/CEFRLevel.h"
#include "kit/models/Language.h"

#include <QJsonObject>

namespace corvane {

// A language the user is learning with their level in it; identified by its language.
struct LearnedLanguage {
    Language language = Language::english;
    CEFRLevel level = CEFRLevel::b1;

    QString id() const { return rawValue(language); }
    bool operator==(const LearnedLanguage&) const = default;

    // {"language": "en", "level": "b2"}
    QJsonObject toJson() const;
    // Both keys with valid raw values, or no value.
    static std::optional<LearnedLanguage> fromJson(const QJsonValue& json);
};

} // namespace corvane
