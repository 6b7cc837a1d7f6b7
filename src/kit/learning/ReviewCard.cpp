/*
 * Cuts a card's sentence around its answer, builds the key that spots duplicates, and converts the
 * card to and from JSON. toJson and fromJson must agree on key names and value forms, since
 * fromJson refuses a card when a required field is missing or of the wrong type. Only
 * lastReviewedAt may be left out.
 */
#include "kit/learning/ReviewCard.h"

#include "kit/learning/RecordEncoding.h"
#include "kit/learning/TextSearch.h"

#include <QJsonArray>

namespace corvane {

ReviewCard::Cloze ReviewCard::cloze() const {
    const auto range = TextSearch::rangeOfWholeWords(answer, sentence);
    // With no whole-word match the full sentence goes before the gap and nothing after it.
    // Otherwise "Il est tard." with the answer "est" gives "Il " and " tard.".
    if (!range)
        return {sentence, QString()};
    return {sentence.left(range->start), sentence.mid(range->end)};
}

QString ReviewCard::cardKey(Language language, const QString& sentence, const QString& answer) {
    return rawValue(language) + QLatin1Char('|') + sentence + QLatin1Char('|') + answer;
}

QJsonObject ReviewCard::toJson() const {
    QJsonObject object{
        {QLatin1String("id"), uuidText(id)},
        {QLatin1String("createdAt"), referenceSeconds(createdAt)},
        {QLatin1String("sourceDate"), referenceSeconds(sourceDate)},
        {QLatin1String("language"), rawValue(language)},
        {QLatin1String("sentence"), sentence},
        {QLatin1String("answer"), answer},
        {QLatin1String("options"), QJsonArray::fromStringList(options)},
        {QLatin1String("explanation"), explanation},
        {QLatin1String("rationales"), stringObject(rationales)},
        {QLatin1String("box"), box},
        {QLatin1String("dueDate"), referenceSeconds(dueDate)},
        {QLatin1String("lapses"), lapses},
    };
    if (lastReviewedAt)
        object.insert(QLatin1String("lastReviewedAt"), referenceSeconds(*lastReviewedAt));
    return object;
}

std::optional<ReviewCard> ReviewCard::fromJson(const QJsonObject& object) {
    using namespace keyed;
    const auto id = uuid(object, QLatin1String("id"));
    const auto createdAt = instant(object, QLatin1String("createdAt"));
    const auto sourceDate = instant(object, QLatin1String("sourceDate"));
    const auto language = corvane::fromJson<Language>(object.value(QLatin1String("language")));
    const auto sentence = string(object, QLatin1String("sentence"));
    const auto answer = string(object, QLatin1String("answer"));
    const auto explanation = string(object, QLatin1String("explanation"));
    const auto box = integer(object, QLatin1String("box"));
    const auto dueDate = instant(object, QLatin1String("dueDate"));
    const auto lapses = integer(object, QLatin1String("lapses"));
    const auto options = stringListFromJson(object.value(QLatin1String("options")));
    const auto rationales = stringMapFromJson(object.value(QLatin1String("rationales")));
    if (!id || !createdAt || !sourceDate || !language || !sentence || !answer || !explanation || !box ||
        !dueDate || !lapses || !options || !rationales)
        return std::nullopt;
    std::optional<QDateTime> lastReviewedAt;
    // toJson leaves this key out when there is no last review, so missing or null is accepted,
    // while a value that is present but not a number refuses the whole card.
    if (!isAbsent(object, QLatin1String("lastReviewedAt"))) {
        lastReviewedAt = instant(object, QLatin1String("lastReviewedAt"));
        if (!lastReviewedAt)
            return std::nullopt;
    }
    // Values are matched to the struct's fields by position. Sentence, answer and explanation are
    // all strings, so a changed order would still compile and mix them up.
    return ReviewCard{*id,          *createdAt,  *sourceDate, *language, *sentence, *answer,       *options,
                      *explanation, *rationales, *box,        *dueDate,  *lapses,   lastReviewedAt};
}

} // namespace corvane
