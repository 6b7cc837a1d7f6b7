/*
 * Checks how the progress model loads its snapshot, reports storage errors, reviews language
 * levels and renews the card review session. The fixture puts the model over a gated store with a
 * fixed clock and calendar, so loads can be held, overtaken or made to fail. Loads carry a serial
 * number, and only the result of the latest one started may reach the snapshot or the error
 * message. The review session follows from those loads: it is replaced or kept depending on its
 * state and on the cards due.
 */
#include "kit/progress/ProgressModel.h"

#include "../../support/LogCapture.h"
#include "../learning/LearningFixtures.h"
#include "GatedStore.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/settings/SettingsSection.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

// Noon in UTC, well away from midnight, so that day offsets fall on the expected calendar days.
const QDateTime now = QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc());

// The model is declared after the store, calendar and settings because its constructor uses them;
// members are built in declaration order and destroyed in reverse.
struct Progress {
    std::shared_ptr<GatedStore> store = std::make_shared<GatedStore>();
    Calendar calendar{QTimeZone::utc()};
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    ProgressModel model;

    explicit Progress(bool persistent = true)
        : model(ProgressService(store, calendar, [] { return now; }),
                LearningRecorder(store, calendar, [] { return now; }), &settings, persistent) {}

    // Saves through the inner store, so it works even while a gate or read error is set.
    void addUse(const QDateTime& date, std::optional<qint64> score = 80,
                Language language = Language::english) {
        CompletionRecord c = completion(date);
        c.language = language;
        c.scoreBefore = score;
        runTask(store->inner->save(c, {}, {}));
    }
    // Each with its own answer: the store keeps one card per key.
    void addDueCard() {
        runTask(store->inner->append(
            {}, {card(now.addDays(-3), QStringLiteral("réponse %1").arg(++cardsAdded))}));
    }
    int cardsAdded = 0;
};

} // namespace

TEST(ProgressModel, OnlyTheLatestStartedLoadApplies) {
    Progress p;
    // Ten days back lies outside the week but inside "all". The held week load would therefore
    // give 0 sentences and the second load 1, which makes a late overwrite visible.
    p.addUse(now.addDays(-10));
    const auto slow = std::make_shared<AsyncEvent>();
    p.store->readGate = slow;
    p.model.setPeriod(ProgressPeriod::week); // starts the first load, held
    settle();
    // The first read keeps its own gate, so opening this one releases only the second.
    const auto fast = std::make_shared<AsyncEvent>();
    p.store->readGate = fast;
    p.model.setPeriod(ProgressPeriod::all); // the second load
    settle();
    fast->set();
    settle();
    EXPECT_EQ(p.model.snapshot().sentences, 1);
    slow->set(); // the first one finishes last and changes nothing
    settle();
    EXPECT_EQ(p.model.snapshot().sentences, 1);
    // Both loads count as started, although one had no effect.
    EXPECT_EQ(p.model.loadSerial(), 2);
}

TEST(ProgressModel, AnOvertakenFailingLoadSaysNothing) {
    Progress p;
    const auto firstGate = std::make_shared<AsyncEvent>();
    p.store->readGate = firstGate;
    p.store->readError = CorvaneError::storageFailed(u"locked"_s);
    LogCapture log;
    // The read has already copied the gate and the error, so clearing them below helps only the
    // second load.
    auto first = p.model.load(); // eager: waits in its read, then fails
    settle();
    p.store->readGate.reset();
    p.store->readError.reset();
    runTask(p.model.load());
    // The first load fails only now, after a newer one has succeeded. Its error is out of date and
    // must be neither shown nor logged.
    firstGate->set();
    runTask(std::move(first));
    EXPECT_FALSE(p.model.errorMessage());
    EXPECT_TRUE(log.lines().filter(u"Progress not loaded"_s).isEmpty());

    // The latest load failing is logged and shown, and keeps the snapshot.
    const ProgressSnapshot before = p.model.snapshot();
    p.store->readError = CorvaneError::storageFailed(u"locked"_s);
    runTask(p.model.load());
    EXPECT_EQ(p.model.errorMessage(), u"Ta progression n'a pas pu être enregistrée."_s);
    EXPECT_EQ(log.lines().filter(u"learning/critical: Progress not loaded"_s).size(), 1);
    EXPECT_EQ(p.model.snapshot(), before);
}

TEST(ProgressModel, TheInMemoryStoreKeepsItsNotice) {
    Progress p(/*persistent*/ false);
    EXPECT_EQ(p.model.errorMessage(), ProgressModel::storageNotice());
    // A successful load would normally leave no error, but this notice describes the whole session
    // and must survive it.
    runTask(p.model.load());
    EXPECT_EQ(p.model.errorMessage(), ProgressModel::storageNotice());
    EXPECT_EQ(ProgressModel::storageNotice(),
              u"Base de données illisible : ta progression n'est pas enregistrée pour cette session."_s);

    int notified = 0;
    QObject::connect(&p.model, &ProgressModel::periodChanged, [&] { ++notified; });
    p.model.setPeriod(ProgressPeriod::month); // the current period: nothing
    EXPECT_EQ(notified, 0);
    // The single load is the explicit one above; setting the same period started no other.
    EXPECT_EQ(p.model.loadSerial(), 1);
}

TEST(ProgressModel, TheLevelReviewIsDueAfterThirtyCalendarDays) {
    struct Case {
        const char* name;
        std::optional<int> daysSinceReview;
        bool failing;
        bool hasLanguage;
        bool reviewed;
    };
    // The limit is inclusive: 30 days is due and 29 is not. When every language fails the date
    // stays, so the review remains due; with no language there is nothing to compute and the date
    // still moves on.
    const Case cases[] = {
        {"never reviewed", std::nullopt, false, true, true},
        {"exactly 30 days ago", 30, false, true, true},
        {"29 days ago", 29, false, true, false},
        {"no learned language: only the date", 40, false, false, true},
        {"every language fails: nothing written", 40, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Progress p;
        const std::optional<QDateTime> last =
            c.daysSinceReview ? std::optional(now.addDays(-*c.daysSinceReview)) : std::nullopt;
        p.settings.setLastLevelReview(last);
        p.settings.setLearnedLanguages(c.hasLanguage
                                           ? std::vector{LearnedLanguage{Language::english, CEFRLevel::b1}}
                                           : std::vector<LearnedLanguage>{});
        for (int i = 0; i < 30; ++i)
            p.addUse(now.addDays(-1), 95); // a precision above 91 over 30 uses: one level up
        if (c.failing)
            p.store->readError = CorvaneError::storageFailed(u"locked"_s);
        runTask(p.model.reviewLevelsIfDue(now, p.calendar));
        EXPECT_EQ(p.settings.lastLevelReview(), c.reviewed ? std::optional(now) : last);
        // front() on an empty list is undefined, so the case without a language skips this check.
        if (c.hasLanguage)
            EXPECT_EQ(p.settings.learnedLanguages().front().level,
                      c.reviewed ? CEFRLevel::b2 : CEFRLevel::b1);
    }
}

TEST(ProgressModel, TheReviewIsRenewedOnlyWhenItShouldBe) {
    Progress p;
    runTask(p.model.load());
    ASSERT_TRUE(p.model.review()); // none: a session over no cards, finished at once
    EXPECT_TRUE(p.model.review()->isFinished());
    const auto empty = p.model.review();
    runTask(p.model.load());
    // Compares the session objects themselves, not their contents: the same one must survive the
    // reload.
    EXPECT_EQ(p.model.review(), empty); // finished and no due cards: kept

    p.addDueCard();
    p.addDueCard();
    runTask(p.model.load());
    const auto twoCards = p.model.review();
    ASSERT_NE(twoCards, empty); // finished and due cards: replaced
    ASSERT_EQ(twoCards->cards().size(), 2);
    // One card answered and one left puts the session in progress. Replacing it now would lose the
    // user's place.
    runTask(twoCards->pick(twoCards->current()->answer));
    runTask(p.model.load());
    EXPECT_EQ(p.model.review(), twoCards); // in progress: kept, at its card
    p.model.startReview();
    EXPECT_EQ(p.model.review(), twoCards);

    // Finished with due cards left (the second card was not answered): dropped after the answer.
    twoCards->next();
    runTask(twoCards->pick(twoCards->current()->answer));
    twoCards->next();
    ASSERT_TRUE(twoCards->isFinished());
    // Makes sure a card is due once the finished session is looked at again.
    p.addDueCard();
    runTask(p.model.reviewAnswered());
    EXPECT_NE(p.model.review(), twoCards);
    // The new session is built from the snapshot that the reload has just brought in, not from the
    // old list.
    EXPECT_EQ(p.model.currentReview()->cards(), p.model.snapshot().dueCards);

    // A reload that fails keeps the finished session: its cards were answered already.
    const auto fresh = p.model.review();
    // Three cards were added in all, so three rounds are enough; the bound keeps a session that
    // fails to advance from looping forever.
    for (int i = 0; i < 3 && !fresh->isFinished(); ++i) {
        runTask(fresh->pick(fresh->current()->answer));
        fresh->next();
    }
    ASSERT_TRUE(fresh->isFinished());
    // With the read failing, the snapshot still lists cards that were just answered. A new session
    // built from it would ask them again.
    p.store->readError = CorvaneError::storageFailed(u"locked"_s);
    runTask(p.model.reviewAnswered());
    EXPECT_EQ(p.model.review(), fresh);
}

TEST(SettingsSection, CasesInOrderAndExactRawValues) {
    EXPECT_EQ(allCases<SettingsSection>().size(), 5u);
    EXPECT_EQ(rawValue(SettingsSection::shortcuts), u"shortcuts"_s);
    EXPECT_EQ(fromRawValue<SettingsSection>(u"model"), SettingsSection::model);
    // Raw values are case-sensitive, so a stored section name must match exactly.
    EXPECT_FALSE(fromRawValue<SettingsSection>(u"Model"));
}
