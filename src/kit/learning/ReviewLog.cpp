/*
 * Converts one review answer to JSON and back, with the same keys on both sides so that fromJson
 * can read what toJson writes.
 */
#include "kit/learning/ReviewLog.h"

#include "kit/learning/RecordEncoding.h"

namespace corvane {

QJsonObject ReviewLog::toJson() const {
    return QJsonObject{
        {QLatin1String("id"), uuidText(id)},
        {QLatin1String("cardID"), uuidText(cardID)},
        {QLatin1String("date"), referenceSeconds(date)},
        {QLatin1String("isCorrect"), isCorrect},
        {QLatin1String("xp"), xp},
    };
}

std::optional<ReviewLog> ReviewLog::fromJson(const QJsonObject& object) {
    using namespace keyed;
    const auto id = uuid(object, QLatin1String("id"));
    const auto cardID = uuid(object, QLatin1String("cardID"));
    const auto date = instant(object, QLatin1String("date"));
    const auto isCorrect = boolean(object, QLatin1String("isCorrect"));
    const auto xp = integer(object, QLatin1String("xp"));
    // Each field is required: one that is missing or of the wrong type refuses the whole log, so
    // no default score or result enters the record.
    if (!id || !cardID || !date || !isCorrect || !xp)
        return std::nullopt;
    return ReviewLog{*id, *cardID, *date, *isCorrect, *xp};
}

} // namespace corvane
