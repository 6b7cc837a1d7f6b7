/*
 * These tests check the demo's seeded history and its scripted texts. A recording store wraps the
 * in-memory one, notes completions in the order they are saved and can be told to start failing at
 * a given save. seeded() fills such a store from a fixed date and reads everything back into a
 * plain struct, on which most tests then work. Expected values are tied to a completion's index,
 * so changing the seeding order breaks several tests at once.
 */
#include "kit/demo/DemoData.h"

#include "kit/app/CorvaneError.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "support/RunTask.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using corvane::testing::runTask;
using namespace corvane;

namespace {

// A fixed UTC instant keeps the expected dates exact: no daylight-saving shift can slip between
// two of the day offsets.
const QDateTime now = QDateTime(QDate(2026, 3, 18), QTime(9, 30), QTimeZone::utc());

// Keeps the completions in the order they were saved, and fails every save from the given one on.
class RecordingStore final : public LearningStore {
public:
    // Saves are counted from 1, and 0 means that none fails.
    explicit RecordingStore(int failingSave = 0) : m_failingSave(failingSave) {}
    InMemoryLearningStore inner;
    // A separate list, because the inner store's query makes no promise here about returning
    // records in saving order.
    QList<CompletionRecord> written;

    QCoro::Task<void> save(CompletionRecord c, QList<MistakeRecord> m, QList<ReviewCard> k) override {
        // Must come first: a failing save then leaves no entry in written and none in the inner
        // store. This method is not a coroutine, so the exception leaves at the call itself,
        // before there is a task to await.
        failIfDue();
        // Copied here because the next line moves the record away.
        written.append(c);
        return inner.save(std::move(c), std::move(m), std::move(k));
    }
    // Appending is not counted, and neither is addNewCards(); only the two save() overloads
    // advance the failure counter.
    QCoro::Task<void> append(QList<MistakeRecord> m, QList<ReviewCard> k) override {
        return inner.append(std::move(m), std::move(k));
    }
    QCoro::Task<QList<CompletionRecord>> completions(std::optional<QDateTime> f,
                                                     std::optional<QDateTime> t) override {
        return inner.completions(f, t);
    }
    QCoro::Task<QList<MistakeRecord>> mistakes(std::optional<QDateTime> f,
                                               std::optional<QDateTime> t) override {
        return inner.mistakes(f, t);
    }
    QCoro::Task<QList<ReviewLog>> reviewLogs(std::optional<QDateTime> f,
                                             std::optional<QDateTime> t) override {
        return inner.reviewLogs(f, t);
    }
    QCoro::Task<QList<ReviewCard>> cards() override { return inner.cards(); }
    QCoro::Task<QList<ReviewCard>> addNewCards(QList<ReviewCard> cards) override {
        return inner.addNewCards(std::move(cards));
    }
    QCoro::Task<void> save(ReviewCard card, std::optional<ReviewLog> log) override {
        failIfDue();
        return inner.save(std::move(card), std::move(log));
    }
    QCoro::Task<void> redactHistory(std::optional<QDateTime> before) override {
        return inner.redactHistory(before);
    }

private:
    void failIfDue() {
        // With 5, saves 1 to 4 pass, the first test catches save 5 and the second catches 6 and
        // later. With 0, the counter is already 1 at the first comparison and never equals 0, and
        // the second test is switched off by its guard.
        if (++m_saves == m_failingSave || (m_failingSave > 0 && m_saves > m_failingSave))
            throw CorvaneError::storageFailed(QStringLiteral("disk full"));
    }
    int m_failingSave;
    int m_saves = 0;
};

struct Seeded {
    QList<CompletionRecord> completions; // in the order written, so index n is completion n
    QList<MistakeRecord> mistakes;
    QList<ReviewCard> cards;
    QList<ReviewLog> logs;
};

Seeded seeded() {
    RecordingStore store;
    runTask(DemoData::seed(store, now));
    Seeded s;
    // The inner store and the recorded list must agree in number, which the next line checks. It
    // uses EXPECT because ASSERT needs a function returning void.
    s.completions = store.written;
    EXPECT_EQ(runTask(store.completions(std::nullopt, std::nullopt)).size(), store.written.size());
    s.mistakes = runTask(store.mistakes(std::nullopt, std::nullopt));
    s.cards = runTask(store.cards());
    s.logs = runTask(store.reviewLogs(std::nullopt, std::nullopt));
    return s;
}

} // namespace

TEST(DemoData, SeedWritesTheWholeHistory) {
    const Seeded s = seeded();
    ASSERT_EQ(s.completions.size(), 78);
    EXPECT_EQ(s.mistakes.size(), 46);
    EXPECT_EQ(s.cards.size(), 3);
    EXPECT_TRUE(s.logs.isEmpty());

    qint64 xp = 0;
    int translations = 0;
    for (const CompletionRecord& c : s.completions) {
        xp += c.xp;
        // The comparison adds 1 for a translation and 0 for anything else.
        translations += c.mode == WritingMode::translate;
    }
    // With the rates shown in the index test (25 or 15 for a correction, 10 for a translation),
    // the total splits into 14 x 25 + 38 x 15 + 26 x 10 = 350 + 570 + 260 = 1180.
    EXPECT_EQ(xp, 1180);
    EXPECT_EQ(translations, 26);

    QMap<MistakeCategory, int> byCategory;
    for (const MistakeRecord& m : s.mistakes)
        ++byCategory[m.category];
    // The categories add up to the 46 mistakes: 18 + 12 + 9 + 7. Comparing whole maps also rejects
    // a category that isn't listed.
    EXPECT_EQ(byCategory, (QMap<MistakeCategory, int>{{MistakeCategory::tense, 18},
                                                      {MistakeCategory::preposition, 12},
                                                      {MistakeCategory::agreement, 9},
                                                      {MistakeCategory::falseFriend, 7}}));
}

TEST(DemoData, CompletionsFollowTheirIndex) {
    const Seeded s = seeded();
    ASSERT_EQ(s.completions.size(), 78);
    struct Case {
        int n;
        // Minutes before now. The part below a day is 7n + 2 in each row: 16 for n = 2, 422 for n
        // = 60, 541 for n = 77. From n = 3 on, the rows add whole days of 1440 minutes.
        qint64 minutesBack;
        WritingMode mode;
        // Translations have no score, which is different from a score of 0. The four correction
        // scores fit 80 + (7n mod 15): n = 3 gives 80 + 21 mod 15 = 86, and n = 4 gives 80 + 28
        // mod 15 = 93.
        std::optional<qint64> score;
        qint64 xp;
        // The rows from n = 3 on expect empty summaries; only the most recent entries carry one.
        const char* summaryFrom;
        const char* summaryTo;
    };
    const Case cases[] = {
        {0, 2, WritingMode::correct, 80, 25, "have went", "went"},
        {2, 16, WritingMode::translate, std::nullopt, 10, "décaler", "move"},
        {3, 1440 * 4 + 23, WritingMode::correct, 86, 15, "", ""},
        {4, 1440 * 5 + 30, WritingMode::correct, 93, 25, "", ""},
        {60, 1440 * 35 + 422, WritingMode::correct, 80, 25, "", ""},
        {77, 1440 * 52 + 541, WritingMode::translate, std::nullopt, 10, "", ""},
    };
    for (const Case& c : cases) {
        // Adds the index to each failure message, as the assertions below don't say which row they
        // belong to.
        SCOPED_TRACE(c.n);
        const CompletionRecord& r = s.completions[c.n];
        EXPECT_EQ(r.date, now.addSecs(-60 * c.minutesBack));
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.scoreBefore, c.score);
        EXPECT_EQ(r.xp, c.xp);
        EXPECT_EQ(r.summaryFrom, QString::fromUtf8(c.summaryFrom));
        EXPECT_EQ(r.summaryTo, QString::fromUtf8(c.summaryTo));
        EXPECT_FALSE(r.challenge);
    }
    const CompletionRecord& translation = s.completions[2];
    EXPECT_EQ(translation.language, Language::french);
    EXPECT_EQ(translation.targetLanguage, Language::english);
    EXPECT_EQ(translation.mistakeCount, 0);
}

TEST(DemoData, MistakesBelongToTheFirstCorrections) {
    const Seeded s = seeded();
    QHash<QUuid, CompletionRecord> byID;
    for (const CompletionRecord& c : s.completions)
        byID.insert(c.id, c);
    QSet<QUuid> withMistake;
    for (const MistakeRecord& m : s.mistakes) {
        // Has to stop the test: operator[] on this non-const hash would insert a default record
        // for an unknown id, and the checks below would then compare against that.
        ASSERT_TRUE(byID.contains(m.completionID));
        EXPECT_EQ(m.date, byID[m.completionID].date);
        EXPECT_EQ(byID[m.completionID].mode, WritingMode::correct);
        withMistake.insert(m.completionID);
    }
    // A set drops duplicates, so 46 ids for 46 mistakes mean that no completion has two.
    EXPECT_EQ(withMistake.size(), 46);
    // With 46 corrections holding a mistake and 26 translations, 78 - 72 = 6 completions are left
    // over, found at the end of the list. Index 77 is not among them because it is a translation.
    for (int n : {69, 70, 72, 73, 75, 76})
        EXPECT_FALSE(withMistake.contains(s.completions[n].id)) << n;
    EXPECT_TRUE(withMistake.contains(s.completions[67].id));
    // The first correction takes the first pattern of the pool.
    const auto first = std::find_if(s.mistakes.begin(), s.mistakes.end(), [&](const MistakeRecord& m) {
        return m.completionID == s.completions[0].id;
    });
    // Needed before the dereferences below, which would be undefined on the end iterator.
    ASSERT_NE(first, s.mistakes.end());
    EXPECT_EQ(first->category, MistakeCategory::tense);
    EXPECT_EQ(first->wrong, QStringLiteral("have went"));
}

TEST(DemoData, CardsShareTheirDatesAndAreDue) {
    const Seeded s = seeded();
    ASSERT_EQ(s.cards.size(), 3);
    for (const ReviewCard& card : s.cards) {
        EXPECT_EQ(card.createdAt, now.addSecs(-3 * 86400));
        EXPECT_EQ(card.sourceDate, now.addSecs(-86400));
        // One hour in the past, so each card can be reviewed as soon as the demo opens.
        EXPECT_EQ(card.dueDate, now.addSecs(-3600));
        EXPECT_EQ(card.box, 1);
        // An answer absent from the options would make the card impossible to solve.
        EXPECT_TRUE(card.options.contains(card.answer)) << card.sentence.toStdString();
    }
    QStringList sentences;
    for (const ReviewCard& card : s.cards)
        sentences.append(card.sentence);
    EXPECT_EQ(sentences, (QStringList{"We discussed the budget yesterday.", "I have lived here since 2020.",
                                      "It depends on the context."}));
    EXPECT_EQ(s.cards[0].rationales.size(), 2);
}

TEST(DemoData, FailingSaveEndsTheSeedAndKeepsWhatWasWritten) {
    // The fifth save fails, so n = 0 to 3 are stored and n = 4 is not.
    RecordingStore store(5);
    // The exception thrown inside the store has to travel through the seeding task to the caller,
    // not be swallowed on the way.
    EXPECT_THROW(runTask(DemoData::seed(store, now)), CorvaneError);
    const auto completions = runTask(store.completions(std::nullopt, std::nullopt));
    ASSERT_EQ(completions.size(), 4);
    EXPECT_EQ(store.written.first().date, now.addSecs(-60 * 2));
    // n = 0, 1 and 3 are corrections, each with its mistake; n = 2 is a translation.
    EXPECT_EQ(runTask(store.mistakes(std::nullopt, std::nullopt)).size(), 3);
    // Adding cards doesn't advance the failure counter, so an empty list shows that no card was
    // written before the fifth completion and that seeding didn't carry on after the error.
    EXPECT_TRUE(runTask(store.cards()).isEmpty());
}

TEST(DemoData, ScriptedAnswersCoverTheDemoTexts) {
    EXPECT_EQ(DemoData::corrections().value(DemoData::sentence()), DemoData::sentenceCorrected());
    EXPECT_EQ(DemoData::corrections().value(DemoData::longText()), DemoData::longTextCorrected());
    // The assistant relies on this miss to return an unscripted text unchanged.
    EXPECT_FALSE(DemoData::corrections().contains(QStringLiteral("Something else.")));
    EXPECT_EQ(DemoData::translations().value(DemoData::frenchSentence()),
              DemoData::frenchSentenceTranslation());
    // value() gives an empty list for an unknown text, so these counts also keep the last loop
    // from passing without checking anything for the two texts.
    EXPECT_EQ(DemoData::explanations().value(DemoData::paragraph()).size(), 4);
    EXPECT_EQ(DemoData::explanations().value(DemoData::longText()).size(), 6);
    for (const QString* text : {&DemoData::longText(), &DemoData::longTextCorrected(),
                                &DemoData::longFrenchText(), &DemoData::longFrenchTranslation()}) {
        // Four pieces mean three paragraph breaks. The original and its correction or translation
        // must agree on this for their paragraphs to line up.
        EXPECT_EQ(text->split(QStringLiteral("\n\n")).size(), 4);
        EXPECT_FALSE(text->startsWith(QLatin1Char('\n')) || text->endsWith(QLatin1Char('\n')));
    }
    // Every explained mistake is found in the text it explains, and its fix in the correction.
    for (const QString* text : {&DemoData::sentence(), &DemoData::paragraph(), &DemoData::longText()}) {
        for (const Explanation& e : DemoData::explanations().value(*text)) {
            EXPECT_TRUE(text->contains(e.wrong)) << e.wrong.toStdString();
            EXPECT_TRUE(DemoData::corrections().value(*text).contains(e.right)) << e.right.toStdString();
        }
    }
}
