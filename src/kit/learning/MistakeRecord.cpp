/*
 * Writes a mistake record to a JSON object and reads it back. Both directions spell out the same
 * keys, so a key changed on one side must change on the other, or what toJson() wrote no longer
 * loads.
 */
#include "kit/learning/MistakeRecord.h"

#include "kit/learning/RecordEncoding.h"

namespace corvane {

QJsonObject MistakeRecord::toJson() const {
    return QJsonObject{
        {QLatin1String("id"), uuidText(id)},
        {QLatin1String("completionID"), uuidText(completionID)},
        {QLatin1String("date"), referenceSeconds(date)},
        {QLatin1String("language"), rawValue(language)},
        {QLatin1String("category"), rawValue(category)},
        {QLatin1String("wrong"), wrong},
        {QLatin1String("right"), right},
        {QLatin1String("title"), title},
        {QLatin1String("detail"), detail},
    };
}

std::optional<MistakeRecord> MistakeRecord::fromJson(const QJsonObject& object) {
    using namespace keyed;
    const auto id = uuid(object, QLatin1String("id"));
    const auto completionID = uuid(object, QLatin1String("completionID"));
    const auto date = instant(object, QLatin1String("date"));
    const auto language = corvane::fromJson<Language>(object.value(QLatin1String("language")));
    const auto category = corvane::fromJson<MistakeCategory>(object.value(QLatin1String("category")));
    const auto wrong = string(object, QLatin1String("wrong"));
    const auto right = string(object, QLatin1String("right"));
    const auto title = string(object, QLatin1String("title"));
    const auto detail = string(object, QLatin1String("detail"));
    // One field that cannot be read rejects the whole record; no default is filled in.
    if (!id || !completionID || !date || !language || !category || !wrong || !right || !title || !detail)
        return std::nullopt;
    // The values are matched by position and must follow the declaration order of the fields. The
    // last four are all strings, so swapping two of them would still compile.
    return MistakeRecord{*id, *completionID, *date, *language, *category, *wrong, *right, *title, *detail};
}

} // namespace corvane
