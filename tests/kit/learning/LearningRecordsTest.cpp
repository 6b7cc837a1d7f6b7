/*
 * Checks how learning records turn into keyed JSON and back, and the text helpers that cut
 * sentences for cards and summaries. The record tests build values with the fixtures, pass them
 * through toJson and fromJson, and compare the whole record, so a field lost on either side shows
 * up as an inequality. The search tests are tables of inputs and expected UTF-16 ranges or
 * strings. Tests share no state, and a failing table row prints its input.
 */
#include "LearningFixtures.h"

#include "kit/learning/RecordEncoding.h"
#include "kit/learning/TextSearch.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST(LearningRecords, KeyedFormRoundTripsAndLeavesAbsentOptionalsOut) {
    const CompletionRecord correction = completion(utc("2024-05-01T08:00:00.125Z"));
    const QJsonObject object = correction.toJson();
    // Comparing the record with its re-read copy covers every field that equality looks at; the
    // checks below pin the written form itself, which a matching pair of wrong conversions would
    // hide.
    EXPECT_EQ(CompletionRecord::fromJson(object), correction);
    EXPECT_FALSE(object.contains(QStringLiteral("targetLanguage")));
    EXPECT_EQ(object.value(QStringLiteral("mode")).toString(), QStringLiteral("correct"));
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), uuidText(correction.id));
    // An id equal to its own upper-case form has no lower-case hex digits, so the written form is
    // fixed even though reading accepts both cases.
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), object.value(QStringLiteral("id")).toString().toUpper());
    // 8521 days lie between 1 January 2001 and 1 May 2024: 8521 * 86400 + 8 * 3600 = 736243200,
    // and the .125 shows that milliseconds survive as a fraction.
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("date")).toDouble(), 736243200.125); // seconds since 2001

    ReviewCard c = card(utc("2024-05-01T08:00:00Z"));
    c.lastReviewedAt = utc("2024-05-02T08:00:00Z");
    EXPECT_EQ(ReviewCard::fromJson(c.toJson()), c);
    const MistakeRecord m = mistake(utc("2024-05-01T08:00:00Z"), MistakeCategory::wordOrder);
    EXPECT_EQ(m.toJson().value(QStringLiteral("category")).toString(), QStringLiteral("word_order"));
    EXPECT_EQ(MistakeRecord::fromJson(m.toJson()), m);
    const ReviewLog log = reviewLog(utc("2024-05-01T08:00:00Z"));
    EXPECT_EQ(ReviewLog::fromJson(log.toJson()), log);
}

TEST(LearningRecords, KeyedFormReadingIsStrictButIgnoresUnknownKeys) {
    const ReviewCard c = card(utc("2024-05-01T08:00:00Z"));
    QJsonObject object = c.toJson();

    QJsonObject withNull = object;
    // An explicit null in an optional field reads the same as a missing key, so the result still
    // equals the card without a last review.
    withNull.insert(QStringLiteral("lastReviewedAt"), QJsonValue::Null);
    withNull.insert(QStringLiteral("colour"), QStringLiteral("blue"));
    EXPECT_EQ(ReviewCard::fromJson(withNull), c);

    QJsonObject lowerCaseId = object;
    lowerCaseId.insert(QStringLiteral("id"), uuidText(c.id).toLower());
    EXPECT_EQ(ReviewCard::fromJson(lowerCaseId), c);

    // Damages one key at a time in a copy of a valid object, so a nullopt can only come from that
    // key. An undefined value removes the key, since a missing required key must fail as well.
    const auto broken = [&](const char* key, QJsonValue value) {
        QJsonObject copy = object;
        if (value.isUndefined())
            copy.remove(QLatin1String(key));
        else
            copy.insert(QLatin1String(key), value);
        return ReviewCard::fromJson(copy);
    };
    EXPECT_EQ(broken("lapses", QJsonValue::Undefined), std::nullopt);
    EXPECT_EQ(broken("box", QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(broken("language", QStringLiteral("xx")), std::nullopt);
    // QUuid can parse the braced form, so rejecting it takes a check beyond a plain QUuid
    // conversion.
    EXPECT_EQ(broken("id", QStringLiteral("{") + uuidText(c.id) + QStringLiteral("}")), std::nullopt);
    // An array is not enough for options: its elements have to be strings too.
    EXPECT_EQ(broken("options", QJsonArray{1, 2}), std::nullopt);

    QJsonObject use = completion(utc("2024-05-01T08:00:00Z")).toJson();
    // An unknown mode rejects the whole record instead of falling back to a known mode.
    use.insert(QStringLiteral("mode"), QStringLiteral("summarize"));
    EXPECT_EQ(CompletionRecord::fromJson(use), std::nullopt);
}

TEST(LearningRecords, RedactedKeepsEverythingButTheTexts) {
    CompletionRecord c = completion(utc("2024-05-01T08:00:00Z"), WritingMode::translate, 20);
    c.challenge = true;
    const CompletionRecord r = c.redacted();
    EXPECT_TRUE(r.input.isEmpty() && r.output.isEmpty() && r.summaryFrom.isEmpty() && r.summaryTo.isEmpty());
    // The expected value starts as a copy of the full record with only four texts blanked, so a
    // redaction that also reset the challenge flag or the points would fail.
    CompletionRecord expected = c;
    expected.input = expected.output = expected.summaryFrom = expected.summaryTo = QString();
    EXPECT_EQ(r, expected);
}

TEST(LearningRecords, ClozeAndAcquiredBoxes) {
    struct Case {
        const char16_t* sentence;
        const char16_t* answer;
        const char16_t* before;
        const char16_t* after;
    };
    // The first row skips "chat" inside "chats" because a letter follows it. An answer that is
    // empty or differs in case is not found, which leaves the whole sentence before the gap and
    // nothing after it. With two matches, the first becomes the gap.
    const Case cases[] = {
        {u"Les chats et le chat dorment.", u"chat", u"Les chats et le ", u" dorment."},
        {u"Le chat dort.", u"Chat", u"Le chat dort.", u""},
        {u"Le chat dort.", u"", u"Le chat dort.", u""},
        {u"Je l'ai vu", u"l'", u"Je ", u"ai vu"},
        {u"chat et chat", u"chat", u"", u" et chat"},
    };
    for (const Case& c : cases) {
        ReviewCard k = card(utc("2024-05-01T08:00:00Z"));
        k.sentence = QString::fromUtf16(c.sentence);
        k.answer = QString::fromUtf16(c.answer);
        EXPECT_EQ(k.cloze(), (ReviewCard::Cloze{QString::fromUtf16(c.before), QString::fromUtf16(c.after)}))
            << k.sentence.toStdString() << " / " << k.answer.toStdString();
    }
    // Boxes 1 to 3 are still being learned; box 4 is the first acquired one.
    for (qint64 box = 1; box <= 6; ++box)
        EXPECT_EQ(card(utc("2024-05-01T08:00:00Z"), QStringLiteral("x"), box).isAcquired(), box > 3) << box;
}

TEST(TextSearch, WholeWordSearch) {
    struct Case {
        const char16_t* needle;
        const char16_t* text;
        qsizetype from;
        std::optional<TextSearch::Range> expected;
    };
    // Ranges are UTF-16 offsets with an exclusive end. In "banana ana" the hits at 1 and 3 have a
    // letter before them, so the result is 7 to 10, and starting at 8 misses it. A boundary
    // matters only where the needle's own edge is a letter: "12" matches inside "x12y", and "l'"
    // matches right before "eau".
    const Case cases[] = {
        {u"ana", u"banana ana", 0, TextSearch::Range{7, 10}},
        {u"ana", u"banana ana", 8, std::nullopt},
        {u"l'", u"l'eau", 0, TextSearch::Range{0, 2}},
        {u"12", u"x12y", 0, TextSearch::Range{1, 3}},
        {u"chat", u"chat's", 0, TextSearch::Range{0, 4}}, // an apostrophe is not a letter
        {u"chat", u"achat", 0, std::nullopt},
        {u"Chat", u"chat", 0, std::nullopt},
        {u"été", u"un e\u0301te\u0301 chaud", 0, TextSearch::Range{3, 8}}, // canonically equivalent
        {u"e", u"caf\u00e9 e", 0, TextSearch::Range{5, 6}},               // never half a character
        {u"", u"texte", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextSearch::rangeOfWholeWords(QString::fromUtf16(c.needle), QString::fromUtf16(c.text), c.from),
                  c.expected)
            << QString::fromUtf16(c.needle).toStdString() << " in " << QString::fromUtf16(c.text).toStdString();
}

TEST(TextSearch, SentenceAroundARange) {
    const QString text = QStringLiteral("Il pleut.  Elle est allée au marché. Fin");
    EXPECT_EQ(TextSearch::sentence({20, 25}, text), QStringLiteral("Elle est allée au marché."));
    EXPECT_EQ(TextSearch::sentence({0, 2}, text), QStringLiteral("Il pleut."));
    // An empty range at the very end gives back the whole text, not the last fragment "Fin".
    EXPECT_EQ(TextSearch::sentence({text.size(), text.size()}, text), text);
    EXPECT_EQ(TextSearch::sentence({0, 0}, u"  seul  "), QStringLiteral("seul"));
}

TEST(TextSearch, Truncated) {
    struct Case {
        const char16_t* text;
        qsizetype limit;
        const char16_t* expected;
    };
    // Whitespace runs, including no-break spaces, collapse to one space and the ends are trimmed
    // before the limit applies. The ellipsis counts towards the limit: 20 keeps 19 characters plus
    // the ellipsis. A limit of 9 keeps "Bonjour " and then drops its trailing space, giving 8
    // characters in all.
    const Case cases[] = {
        {u"  Bonjour\n\ttout le   monde ", 30, u"Bonjour tout le monde"},
        {u"Bonjour tout le monde", 9, u"Bonjour…"},
        {u"Bonjour tout le monde", 21, u"Bonjour tout le monde"},
        {u"Bonjour tout le monde", 20, u"Bonjour tout le mon…"},
        {u"\u00a0a\u202fb", 5, u"a b"},
        {u"", 3, u""},
        {u" \n ", 3, u""},
        {u"e\u0301e\u0301e\u0301e\u0301", 3, u"e\u0301e\u0301…"}, // counted in characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextSearch::truncated(QString::fromUtf16(c.text), c.limit), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}
