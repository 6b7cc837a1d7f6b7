/*
 * Converts a note to and from JSON, leaving an absent rewrite out of the object instead of writing
 * null.
 */
#include "kit/models/LearningNote.h"

namespace corvane {

QJsonObject LearningNote::toJson() const {
    QJsonObject json{{QStringLiteral("term"), term}, {QStringLiteral("explanation"), explanation}};
    if (rewrite)
        json.insert(QStringLiteral("rewrite"), *rewrite);
    return json;
}

std::optional<LearningNote> LearningNote::fromJson(const QJsonObject& json) {
    const QJsonValue term = json.value(QStringLiteral("term"));
    const QJsonValue explanation = json.value(QStringLiteral("explanation"));
    const QJsonValue rewrite = json.value(QStringLiteral("rewrite"));
    if (!term.isString() || !explanation.isString())
        return std::nullopt;
    // A missing key reads as undefined and counts like null, but a rewrite of another type, such
    // as a number, rejects the whole note. Empty strings are accepted in all three fields.
    if (!rewrite.isUndefined() && !rewrite.isNull() && !rewrite.isString())
        return std::nullopt;
    return LearningNote{term.toString(), explanation.toString(),
                        rewrite.isString() ? std::optional<QString>(rewrite.toString()) : std::nullopt};
}

} // namespace corvane
