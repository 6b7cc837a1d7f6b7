/*
 * Turns a recorded use into JSON and back, and makes the blanked copy that redaction stores. The
 * writer leaves out the two optional values when they are unset, and the reader accepts their
 * absence but rejects a record in which one is present and unreadable. Both directions spell the
 * same keys by hand, so a key renamed in one must be renamed in the other.
 */
#include "kit/learning/CompletionRecord.h"

#include "kit/learning/RecordEncoding.h"

namespace corvane {

// Works on a copy, so the caller has to store the result. Points, date, mistake count and score
// stay, which lets totals still count the use.
CompletionRecord CompletionRecord::redacted() const {
    CompletionRecord copy = *this;
    copy.input.clear();
    copy.output.clear();
    copy.summaryFrom.clear();
    copy.summaryTo.clear();
    return copy;
}

QJsonObject CompletionRecord::toJson() const {
    QJsonObject object{
        {QLatin1String("id"), uuidText(id)},
        {QLatin1String("date"), referenceSeconds(date)},
        {QLatin1String("mode"), rawValue(mode)},
        {QLatin1String("language"), rawValue(language)},
        {QLatin1String("input"), input},
        {QLatin1String("output"), output},
        {QLatin1String("mistakeCount"), mistakeCount},
        {QLatin1String("xp"), xp},
        {QLatin1String("challenge"), challenge},
        {QLatin1String("summaryFrom"), summaryFrom},
        {QLatin1String("summaryTo"), summaryTo},
    };
    if (targetLanguage)
        object.insert(QLatin1String("targetLanguage"), rawValue(*targetLanguage));
    if (scoreBefore)
        object.insert(QLatin1String("scoreBefore"), *scoreBefore);
    return object;
}

std::optional<CompletionRecord> CompletionRecord::fromJson(const QJsonObject& object) {
    using namespace keyed;
    // Every required value is read first and tested in one place; the optionals may be
    // dereferenced only after that test.
    const auto id = uuid(object, QLatin1String("id"));
    const auto date = instant(object, QLatin1String("date"));
    const auto modeText = string(object, QLatin1String("mode"));
    const auto languageText = string(object, QLatin1String("language"));
    const auto input = string(object, QLatin1String("input"));
    const auto output = string(object, QLatin1String("output"));
    const auto mistakeCount = integer(object, QLatin1String("mistakeCount"));
    const auto xp = integer(object, QLatin1String("xp"));
    const auto challenge = boolean(object, QLatin1String("challenge"));
    const auto summaryFrom = string(object, QLatin1String("summaryFrom"));
    const auto summaryTo = string(object, QLatin1String("summaryTo"));
    if (!id || !date || !modeText || !languageText || !input || !output || !mistakeCount || !xp || !challenge ||
        !summaryFrom || !summaryTo)
        return std::nullopt;
    const auto mode = fromRawValue<WritingMode>(*modeText);
    const auto language = fromRawValue<Language>(*languageText);
    if (!mode || !language)
        return std::nullopt;

    std::optional<Language> target;
    if (!isAbsent(object, QLatin1String("targetLanguage"))) {
        // The qualification is needed: inside this member, plain fromJson would find
        // CompletionRecord::fromJson and hide the namespace's template.
        target = corvane::fromJson<Language>(object.value(QLatin1String("targetLanguage")));
        if (!target)
            return std::nullopt;
    }
    std::optional<qint64> score;
    if (!isAbsent(object, QLatin1String("scoreBefore"))) {
        score = integer(object, QLatin1String("scoreBefore"));
        if (!score)
            return std::nullopt;
    }
    // Values go in by position, so they must follow the declaration order of the fields. Swapping
    // two texts would still compile.
    return CompletionRecord{*id,     *date,         *mode, *language, target,     *input,      *output,
                            score,   *mistakeCount, *xp,   *challenge, *summaryFrom, *summaryTo};
}

} // namespace corvane
