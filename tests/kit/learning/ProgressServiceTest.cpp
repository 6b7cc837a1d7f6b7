/*
 * Tests the service that turns stored history into what the progress screens show: snapshots,
 * monthly precision, rule statuses, rule details and repeated mistakes. Each test fills a store
 * through the harness, asks the service, and compares the result with values worked out from a
 * fixed clock in the Paris calendar. Dates are chosen around day, week and thirty-day limits, so
 * moving the clock means recomputing most expectations. The spy store in between counts reads and
 * can make them fail.
 */
#include "LearningFixtures.h"
#include "support/RunTask.h"
#include "SpyLearningStore.h"

#include "kit/learning/ProgressService.h"

#include <gtest/gtest.h>

using corvane::testing::runTask;
using namespace corvane;
using namespace corvane::test;

namespace {

// Filled by position: first the daily goal, second whether spaced repetition is on, and last
// whether cards join the reviews by themselves. Later cases switch these off one at a time.
const LearningPreferences everything{5, true, false, true};
const QList<LearnedLanguage> learned{{Language::english, CEFRLevel::b1}, {Language::german, CEFRLevel::a2}};

struct Progress {
    std::shared_ptr<SpyLearningStore> store = std::make_shared<SpyLearningStore>();
    QDateTime now = paris("2024-04-03T10:00:00"); // a Wednesday
    // Declared last because it is built from the store and its clock reads now through this. The
    // clock is read at each call, so a test may change now afterwards; copying or moving the
    // harness would leave the lambda pointing at the old object.
    ProgressService service{store, parisCalendar(), [this] { return now; }};

    ProgressSnapshot snapshot(LearningPreferences preferences = everything, QList<LearnedLanguage> languages = learned) {
        return runTask(service.snapshot(ProgressPeriod::week, preferences, languages));
    }
    // Writes go straight to the inner store, so the spy's counters and failures concern what the
    // service itself does.
    void save(const CompletionRecord& c) { runTask(store->inner.save(c, {}, {})); }
    void save(const ReviewCard& c, std::optional<ReviewLog> log = std::nullopt) { runTask(store->inner.save(c, log)); }
    void save(QList<MistakeRecord> m) { runTask(store->inner.append(std::move(m), {})); }
};

Explanation agreement() {
    Explanation e;
    e.category = MistakeCategory::agreement;
    e.title = QStringLiteral("Accord du participe");
    e.wrong = QStringLiteral("allé");
    e.right = QStringLiteral("allée");
    return e;
}

CorrectionResult agreementCorrection(QList<Explanation> explanations = {agreement()}) {
    return CorrectionResult(QStringLiteral("Elle est allé au marché."), QStringLiteral("Elle est allée au marché."),
                            Language::french, std::move(explanations));
}

} // namespace

TEST(ProgressService, SnapshotOfAnEmptyStore) {
    Progress p;
    const ProgressSnapshot s = p.snapshot();
    EXPECT_EQ(s.level, (LevelProgress{1, 0, 125}));
    EXPECT_EQ(s.streak.current, 0);
    EXPECT_EQ(s.todayCount, 0);
    EXPECT_TRUE(s.dueCards.isEmpty());
    // Without scores the precision is absent rather than 0, which would read as a very bad result.
    EXPECT_EQ(s.precision, (PrecisionSummary{std::nullopt, std::nullopt, QStringLiteral("cette semaine")}));
    EXPECT_EQ(s.sentences + s.translations, 0);
    ASSERT_EQ(s.heat.size(), 140);
    // The grid is 20 weeks of 7 days. 19 full weeks make 133 cells, and Monday to Wednesday of the
    // current week add 3. The four days still to come carry another level, so they do not look
    // like days without activity.
    EXPECT_EQ(std::count_if(s.heat.cbegin(), s.heat.cend(), [](const HeatCell& c) { return c.level == 0; }), 133 + 3);
    EXPECT_TRUE(s.insights.isEmpty());
    EXPECT_EQ(s.badges, BadgeEvaluator::progress(LearningTotals::zero()));
    EXPECT_EQ(s.primaryLanguage, learned.first());
    EXPECT_EQ(s.dailyGoal, 5);
    // The main language is the first one learned, so an empty list leaves it absent.
    EXPECT_EQ(p.snapshot(everything, {}).primaryLanguage, std::nullopt);
    EXPECT_EQ(ProgressSnapshot::empty().level, (LevelProgress{1, 0, 125}));
    EXPECT_EQ(ProgressSnapshot::empty().dailyGoal, 5);
}

TEST(ProgressService, SnapshotOfAHistory) {
    Progress p;
    p.save(completion(paris("2024-04-03T00:00:00"), WritingMode::correct, 100)); // the first instant of today
    // One minute before midnight belongs to yesterday: it keeps the streak at 2 but must not raise
    // today's count.
    p.save(completion(paris("2024-04-02T23:59:00"), WritingMode::translate, 5));
    const ReviewCard due = card(paris("2024-03-20T10:00:00"));
    p.save(due, reviewLog(paris("2024-04-03T08:00:00"), true, due.id)); // an answer today is activity, not a use
    ReviewCard acquired = card(paris("2024-03-20T10:00:00"), QStringLiteral("acquise"), 5);
    // A due date well in the past leaves the box as the only reason this card is not offered for
    // review.
    acquired.dueDate = paris("2024-03-21T00:00:00");
    p.save(acquired);
    p.save({mistake(paris("2024-04-01T10:00:00")), mistake(paris("2024-04-02T10:00:00"))});

    const ProgressSnapshot s = p.snapshot();
    EXPECT_EQ(s.todayCount, 1);
    // 100 and 5 from the two uses plus 5 from the answer.
    EXPECT_EQ(s.level.totalXP, 110); // review answers count
    EXPECT_EQ(s.streak.current, 2);
    EXPECT_TRUE(s.streak.isTodayDone);
    // Cells run in week order from Monday: 19 * 7 + 2 = 135.
    EXPECT_EQ(s.heat[135].count, 2); // Wednesday of the last week: one use and one answer
    // A translation counts among the sentences and again in its own total, so the two numbers
    // overlap.
    EXPECT_EQ(s.sentences, 2);
    EXPECT_EQ(s.translations, 1);
    EXPECT_EQ(s.dueCards, QList<ReviewCard>{due});
    EXPECT_EQ(s.reviewSummary(), QStringLiteral("1 carte tirée de tes fautes répétées \u00B7 1 min"));
    ASSERT_EQ(s.insights.size(), 1);
    // Two mistakes of the same kind merge into one insight with a count of 2.
    EXPECT_EQ(s.insights[0].count, 2);
    EXPECT_EQ(s.earnedBadgeCount(), 1); // "Premier pas"

    const ProgressSnapshot off = p.snapshot({5, false, false, true});
    // The due card is still stored; the preference alone hides it, and the summary then reads as
    // if nothing were due.
    EXPECT_TRUE(off.dueCards.isEmpty());
    EXPECT_EQ(off.reviewSummary(), QStringLiteral("Aucune carte à réviser aujourd'hui"));

    p.store->failsCompletionReads = true;
    // A failed read fails the whole snapshot instead of showing the missing part as zero.
    EXPECT_THROW(p.snapshot(), CorvaneError);
}

TEST(ProgressSnapshot, GoalFractionAndReviewSummary) {
    // A goal of zero gives 0 instead of a division by zero, and going past the goal stops at 1: 7
    // out of 5 is 1.0, not 1.4.
    const std::tuple<qint64, qint64, double> goals[] = {{0, 0, 0.0}, {3, 0, 0.0}, {3, 5, 0.6}, {7, 5, 1.0}};
    for (const auto& [today, goal, fraction] : goals) {
        ProgressSnapshot s;
        s.todayCount = today;
        s.dailyGoal = goal;
        EXPECT_DOUBLE_EQ(s.goalFraction(), fraction) << today << "/" << goal;
    }
    // The wording turns plural from two cards on. The minutes do not rise with every card: two and
    // three both take 2 min, and four take 3.
    const std::pair<int, const char16_t*> summaries[] = {
        {0, u"Aucune carte à réviser aujourd'hui"},
        {1, u"1 carte tirée de tes fautes répétées \u00B7 1 min"},
        {2, u"2 cartes tirées de tes fautes répétées \u00B7 2 min"},
        {3, u"3 cartes tirées de tes fautes répétées \u00B7 2 min"},
        {4, u"4 cartes tirées de tes fautes répétées \u00B7 3 min"},
    };
    for (const auto& [count, text] : summaries) {
        ProgressSnapshot s;
        s.dueCards = QList<ReviewCard>(count, card(utc("2024-04-01T10:00:00Z")));
        EXPECT_EQ(s.reviewSummary(), QString::fromUtf16(text)) << count;
    }
}

TEST(ProgressService, MonthlyPrecision) {
    Progress p;
    // No scored use means no value at all, so a caller can tell "no data" from a precision of 0.
    EXPECT_EQ(runTask(p.service.monthlyPrecision(Language::french)), std::nullopt);
    const auto scored = [](const QDateTime& date, Language language, std::optional<qint64> score) {
        CompletionRecord c = completion(date);
        c.language = language;
        c.scoreBefore = score;
        return c;
    };
    p.save(scored(paris("2024-03-04T10:00:00"), Language::french, 70)); // exactly 30 days before, over the clock change
    p.save(scored(paris("2024-04-01T10:00:00"), Language::french, 75));
    // The window steps back 30 calendar days and keeps 10:00 as local time. Subtracting 720 hours
    // would land at 09:00 because of the clock change, let this zero in and pull the average down
    // to 48.
    p.save(scored(paris("2024-03-04T09:59:59"), Language::french, 0)); // a second too old
    p.save(scored(paris("2024-04-01T10:00:00"), Language::german, 10));
    p.save(scored(paris("2024-04-01T10:00:00"), Language::french, std::nullopt));
    // (70 + 75) / 2 = 72.5 rounds up to 73. The use without a score is left out of both the
    // average and the sample count.
    EXPECT_EQ(runTask(p.service.monthlyPrecision(Language::french)), (MonthlyPrecision{73, 2}));
    EXPECT_EQ(runTask(p.service.monthlyPrecision(Language::italian)), std::nullopt);
}

TEST(ProgressService, RuleStatuses) {
    const QUuid recorded = QUuid::createUuid();
    struct Case {
        const char* name;
        int earlierMistakes;
        Language language;
        int daysAgo;
        LearningPreferences preferences;
        bool cardStored;
        std::optional<QUuid> excluding;
        RuleStatus expected;
    };
    using R = RuleStatus::Review;
    // The expected number is the earlier mistakes in the window plus this one, so two earlier ones
    // make it the third time, which is when a card joins. Day 30 is still inside the window and
    // day 31 is not. Turning reviews off changes the review state but not the count, and a card
    // already stored wins over both.
    const Case cases[] = {
        {"new rule", 0, Language::french, 1, everything, false, {}, {1, R::available}},
        {"met once before", 1, Language::french, 1, everything, false, {}, {2, R::available}},
        {"met twice: joins when used", 2, Language::french, 30, everything, false, {}, {3, R::joinsWhenUsed}},
        {"met twice, not added by itself", 2, Language::french, 1, {5, true, false, false}, false, {}, {3, R::available}},
        {"another language", 2, Language::german, 1, everything, false, {}, {1, R::available}},
        {"older than the window", 2, Language::french, 31, everything, false, {}, {1, R::available}},
        {"this correction's own mistakes", 2, Language::french, 1, everything, false, recorded, {1, R::available}},
        {"spaced repetition off", 2, Language::french, 1, {5, false, false, true}, false, {}, {3, R::unavailable}},
        {"in the reviews even when off", 0, Language::french, 1, {5, false, false, true}, true, {}, {1, R::inReviews}},
    };
    for (const Case& c : cases) {
        // A new store for each row, so mistakes and cards from one case cannot count in the next.
        Progress p;
        QList<MistakeRecord> earlier;
        for (int i = 0; i < c.earlierMistakes; ++i)
            earlier.append(mistake(*parisCalendar().addingDays(p.now, -c.daysAgo), MistakeCategory::agreement, c.language,
                                   recorded));
        p.save(earlier);
        if (c.cardStored) {
            ReviewCard k = card(p.now, QStringLiteral("allée"));
            // Sentence and answer are those of the correction under test, so the stored card
            // stands for the one this correction would make.
            k.sentence = QStringLiteral("Elle est allée au marché.");
            p.save(k);
        }
        const auto statuses = runTask(p.service.ruleStatuses(agreementCorrection(), c.preferences, c.excluding));
        EXPECT_EQ(statuses, QList<RuleStatus>{c.expected}) << c.name;
    }

    // No card can be made: no decoy, or a right form not in the corrected text.
    Progress p;
    Explanation noDecoy = agreement();
    // With equal forms there is nothing wrong to offer as a choice.
    noDecoy.wrong = noDecoy.right;
    Explanation missing = agreement();
    missing.right = QStringLiteral("parti");
    EXPECT_EQ(runTask(p.service.ruleStatuses(agreementCorrection({noDecoy, missing}), everything, {})),
              (QList<RuleStatus>{{1, R::unavailable}, {1, R::unavailable}}));

    // Resets the count left by the call above; a correction without explanations has to return
    // before it reads the store at all.
    p.store->reads = 0;
    EXPECT_TRUE(runTask(p.service.ruleStatuses(agreementCorrection({}), everything, {})).isEmpty());
    EXPECT_EQ(p.store->reads, 0);
}

TEST(ProgressService, RuleDetail) {
    Progress p;
    // The wrong form serves as a label, so a mismatch in the history shows which mistake was
    // picked.
    const auto at = [](const char* date, const char* wrong) {
        MistakeRecord m = mistake(paris(date));
        m.wrong = QString::fromUtf8(wrong);
        return m;
    };
    const MistakeRecord a = at("2024-03-01T10:00:00", "a"), b = at("2024-04-02T10:00:00", "b"),
                        c = at("2024-04-03T09:00:00", "c"), d = at("2024-03-31T10:00:00", "d");
    // Saved out of date order, with one mistake of another category and one in another language
    // that must not appear.
    p.save({a, b, c, d, mistake(p.now, MistakeCategory::tense), mistake(p.now, MistakeCategory::agreement, Language::german)});

    RuleDetail detail = runTask(p.service.ruleDetail(agreement(), Language::french, agreementCorrection()));
    // Newest first, and the day label depends on the distance from now: today, yesterday, then the
    // weekday, as 31 March 2024 was a Sunday. The mistake from 1 March, 33 days back, is not
    // listed.
    EXPECT_EQ(detail.history, (QList<RuleDetail::PastMistake>{{c.id, QStringLiteral("Aujourd'hui"), c.wrong, c.right},
                                                              {b.id, QStringLiteral("Hier"), b.wrong, b.right},
                                                              {d.id, QStringLiteral("Dimanche"), d.wrong, d.right}}));
    EXPECT_FALSE(detail.isInReviews);
    EXPECT_EQ(detail.reviewLabel(), QStringLiteral("Pas encore dans tes révisions."));

    ReviewCard learning = card(p.now, QStringLiteral("allée"), 3);
    learning.sentence = QStringLiteral("Elle est allée au marché.");
    learning.dueDate = paris("2024-04-08T00:00:00");
    p.save(learning);
    detail = runTask(p.service.ruleDetail(agreement(), Language::french, agreementCorrection()));
    EXPECT_EQ(detail.nextReview, learning.dueDate);
    // From 3 April at 10:00 to 8 April at midnight is less than five full days, but the label
    // counts calendar days and says 5.
    EXPECT_EQ(detail.reviewLabel(), QStringLiteral("Prochaine carte dans 5 jours. Acquise après 3 réussites de suite."));

    // Box 4 is the first acquired box. Saving under the same id replaces the card, which still
    // counts as being in the reviews while its label changes.
    learning.box = 4;
    p.save(learning);
    // Without a correction, the card is found by its language and answer.
    detail = runTask(p.service.ruleDetail(agreement(), Language::french, std::nullopt));
    EXPECT_TRUE(detail.isInReviews);
    EXPECT_EQ(detail.reviewLabel(), QStringLiteral("Règle acquise : sa carte est sortie de tes révisions."));
}

TEST(ProgressService, RepeatedMistakeInACorrection) {
    Progress p;
    MistakeRecord stored = mistake(paris("2023-01-01T10:00:00")); // a year ago: the whole history counts
    stored.wrong = QStringLiteral("Allé");
    MistakeRecord inside = mistake(p.now);
    // This form occurs inside "marché" in several of the texts below, so a search that ignored
    // word boundaries could report it.
    inside.wrong = QStringLiteral("arch");
    p.save({stored, inside});
    struct Case {
        const char* name;
        CorrectionResult correction;
        bool expected;
    };
    // A mistake is repeated when a stored wrong form stands as a whole word in the original and is
    // gone from the corrected text. "Allé" matches "allé" despite its case. In the second row one
    // "allé" remains after the correction, so it does not count as removed. The last row differs
    // only in outer spaces, which is no change.
    const Case cases[] = {
        {"removed stored form, any case", agreementCorrection(), true},
        {"still in the corrected text",
         CorrectionResult(QStringLiteral("Il est allé, elle est allé."), QStringLiteral("Il est allé, elle est allée."),
                          Language::french, {}),
         false},
        {"another language",
         CorrectionResult(QStringLiteral("Elle est allé."), QStringLiteral("Elle est allée."), Language::italian, {}), false},
        {"only inside a longer word",
         CorrectionResult(QStringLiteral("Au marché, au marche."), QStringLiteral("Au marché, au marché."),
                          Language::french, {}),
         false},
        {"no change", CorrectionResult(QStringLiteral("Elle est allé."), QStringLiteral(" Elle est allé. "), Language::french, {}),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runTask(p.service.hasRepeatedMistake(c.correction)), c.expected) << c.name;
}
