/*
 * Checks what the learning recorder stores and what it reports back for uses of the assistant,
 * review answers and requests to add cards. A test sets up a recorder with a fixed Paris clock on
 * a fresh spy store, puts earlier history straight into the store behind the spy, calls the
 * recorder, then compares both the returned value and the stored records. The clock stands at
 * 10:00 on 1 April 2024, the day after the change to summer time, so day counts that relied on
 * 24-hour days would show up.
 */
#include "LearningFixtures.h"
#include "support/RunTask.h"
#include "SpyLearningStore.h"

#include "kit/learning/LearningRecorder.h"

#include <gtest/gtest.h>

using corvane::testing::runTask;
using namespace corvane;
using namespace corvane::test;

namespace {

// In order: a daily goal of 5, spaced repetition on, a setting left off throughout these tests,
// and repeated mistakes added to the reviews. The values are positional, so a new field in between
// would shift their meaning.
const LearningPreferences everything{5, true, false, true};

Explanation agreement(const char* wrong = "allé", const char* right = "allée") {
    Explanation e;
    e.category = MistakeCategory::agreement;
    e.title = QStringLiteral("Accord du participe");
    e.detail = QStringLiteral("Le participe s'accorde avec le sujet.");
    e.wrong = QString::fromUtf8(wrong);
    e.right = QString::fromUtf8(right);
    return e;
}

// The two sentences differ in one word. An empty list stands for a correction that came without
// explanations, where the recorder has to count the changed words itself.
CorrectionResult agreementCorrection(QList<Explanation> explanations = {agreement()}) {
    return CorrectionResult(QStringLiteral("Elle est allé au marché."), QStringLiteral("Elle est allée au marché."),
                            Language::french, std::move(explanations));
}

// Declaration order matters: the recorder is built from the store, so the store must come first.
// The clock lambda holds this, so a Recording must not be copied or moved; it reads now at each
// call, so a test can change the time after construction.
struct Recording {
    std::shared_ptr<SpyLearningStore> store = std::make_shared<SpyLearningStore>();
    QDateTime now = paris("2024-04-01T10:00:00");
    LearningRecorder recorder{store, parisCalendar(), [this] { return now; }};

    Reward record(const AssistResult& result, bool challenge = false, LearningPreferences preferences = everything) {
        return runTask(recorder.record(result, challenge, preferences));
    }
    // These helpers go to the inner store, past the spy, so they neither add to its read counts
    // nor run into the failures it is told to raise.
    QList<CompletionRecord> completions() { return runTask(store->inner.completions({}, {})); }
    QList<MistakeRecord> mistakes() { return runTask(store->inner.mistakes({}, {})); }
    QList<ReviewCard> cards() { return runTask(store->inner.cards()); }
    void storeMistakes(QList<MistakeRecord> mistakes) { runTask(store->inner.append(std::move(mistakes), {})); }
};

} // namespace

TEST(LearningRecorder, RecordsEachKindOfUse) {
    // The clock does not move, so all three uses carry the same date and the checks below depend
    // on the order of storing.
    Recording r;
    const AssistResult correction{agreementCorrection()};
    const Reward first = r.record(correction);
    EXPECT_EQ(first.todayCount, 1);
    // The amounts in these tests fit 5 XP for a use plus 5 for each mistake, doubled for a
    // challenge: 5 + 5 = 10 here, and (5 + 0) x 2 = 10 for the translation below.
    EXPECT_EQ(first.xp, 10);
    EXPECT_EQ(first.cardsAdded, 0);
    EXPECT_EQ(first.reviewedAnswer, std::nullopt);
    ASSERT_EQ(first.newBadges.size(), 1);
    EXPECT_EQ(first.newBadges.first().title, QStringLiteral("Premier pas"));
    // Without a new card the label shows today's count against the daily goal.
    EXPECT_EQ(first.toastLabel(), QStringLiteral("+10 XP \u00B7 1/5 aujourd'hui"));

    TranslationResult translation;
    translation.source = QStringLiteral("Il pleut.");
    translation.translation = QStringLiteral("It is raining.");
    translation.sourceLanguage = Language::french;
    translation.targetLanguage = Language::english;
    EXPECT_EQ(r.record(AssistResult{translation}, true).xp, 10);
    RephraseResult rephrase{QStringLiteral("Salut"), QStringLiteral("Bonjour"), Language::spanish, RephraseStyle::warm, {}};
    EXPECT_EQ(r.record(AssistResult{rephrase}).todayCount, 3);

    const QList<CompletionRecord> stored = r.completions();
    // Stops the test here on a wrong size, since the indexes below would run past the end of a
    // shorter list.
    ASSERT_EQ(stored.size(), 3);
    // Equal dates come back in the order they were stored.
    const CompletionRecord& c = stored[0];
    EXPECT_EQ(c.id, first.completionID);
    EXPECT_EQ(c.date, r.now);
    EXPECT_EQ(c.mode, WritingMode::correct);
    EXPECT_EQ(c.input, QStringLiteral("Elle est allé au marché."));
    EXPECT_EQ(c.output, QStringLiteral("Elle est allée au marché."));
    // Compared with a freshly built correction, so the test does not fix how the score is worked
    // out.
    EXPECT_EQ(c.scoreBefore, agreementCorrection().scoreBefore);
    EXPECT_EQ(c.mistakeCount, 1);
    EXPECT_EQ(c.targetLanguage, std::nullopt);
    EXPECT_EQ(std::pair(c.summaryFrom, c.summaryTo), std::pair(QStringLiteral("allé"), QStringLiteral("allée")));
    const CompletionRecord& t = stored[1];
    EXPECT_EQ(t.mode, WritingMode::translate);
    EXPECT_EQ(t.language, Language::french);
    EXPECT_EQ(t.targetLanguage, Language::english);
    EXPECT_EQ(t.scoreBefore, std::nullopt);
    EXPECT_EQ(t.mistakeCount, 0);
    EXPECT_TRUE(t.challenge);
    EXPECT_EQ(stored[2].language, Language::spanish);

    const QList<MistakeRecord> mistakes = r.mistakes();
    ASSERT_EQ(mistakes.size(), 1);
    EXPECT_EQ(mistakes[0].completionID, first.completionID);
    EXPECT_EQ(mistakes[0].category, MistakeCategory::agreement);
    EXPECT_EQ(mistakes[0].detail, agreement().detail);
}

TEST(LearningRecorder, RepeatedMistakesBecomeCards) {
    struct Case {
        const char* name;
        int storedDaysAgo;
        Language storedLanguage;
        LearningPreferences preferences;
        bool cardAlreadyStored;
        qint64 cardsAdded;
    };
    const Case cases[] = {
        {"twice in the last 30 days", 3, Language::french, everything, false, 1},
        {"exactly 30 days ago counts", 30, Language::french, everything, false, 1},
        {"in another language", 3, Language::german, everything, false, 0},
        {"older than 30 days", 31, Language::french, everything, false, 0},
        {"spaced repetition off", 3, Language::french, {5, false, false, true}, false, 0},
        {"repeated mistakes not added", 3, Language::french, {5, true, false, false}, false, 0},
        {"card already stored", 3, Language::french, everything, true, 0},
    };
    for (const Case& c : cases) {
        Recording r;
        // Goes back in calendar days, so the clock still reads 10:00 across the summer time
        // change: 30 days back is 2 March, which counts, and 31 is 1 March, which does not.
        const QDateTime then = *parisCalendar().addingDays(r.now, -c.storedDaysAgo);
        const QUuid earlier = QUuid::createUuid();
        // Both mistakes share one earlier completion, so a repetition needs two earlier mistakes
        // of the category and language, not two separate uses.
        r.storeMistakes({mistake(then, MistakeCategory::agreement, c.storedLanguage, earlier),
                         mistake(then, MistakeCategory::agreement, c.storedLanguage, earlier)});
        if (c.cardAlreadyStored)
            runTask(r.recorder.addToReviews(AssistResult{agreementCorrection()}));
        // Taken after the optional card above, so that the later size check counts just what
        // record adds.
        const int cardsBefore = r.cards().size();
        // Reset after the setup, because adding a card beforehand may read the store too.
        r.store->mistakeReads = 0;
        r.store->cardReads = 0;

        const Reward reward = r.record(AssistResult{agreementCorrection()}, false, c.preferences);
        EXPECT_EQ(reward.cardsAdded, c.cardsAdded) << c.name;
        EXPECT_EQ(r.cards().size(), cardsBefore + c.cardsAdded) << c.name;
        // With either setting off, record must skip the lookup altogether, not merely drop its
        // result.
        if (!c.preferences.spacedRepetition || !c.preferences.addsRepeatedMistakes)
            EXPECT_EQ(r.store->mistakeReads + r.store->cardReads, 0) << c.name;
        // A new card replaces the daily count in the label, and its sentence is the corrected one,
        // not what the user typed.
        if (c.cardsAdded == 1) {
            EXPECT_EQ(reward.reviewedAnswer, QStringLiteral("allée")) << c.name;
            EXPECT_EQ(reward.toastLabel(), QStringLiteral("+10 XP \u00B7 « allée » rejoint tes révisions")) << c.name;
            EXPECT_EQ(r.cards().first().sentence, QStringLiteral("Elle est allée au marché.")) << c.name;
        }
    }

    // This use's own mistakes never count: three of one category give three mistakes and no card.
    Recording fresh;
    const Reward three = fresh.record(AssistResult{agreementCorrection({agreement(), agreement(), agreement()})});
    EXPECT_EQ(three.cardsAdded, 0);
    EXPECT_EQ(fresh.mistakes().size(), 3);
}

TEST(LearningRecorder, CorrectionWithoutExplanationsCountsWordChanges) {
    Recording r;
    // Two words change, "pome" to "pomme" and "hier" to "ce", which gives 5 + 2 x 5 = 15 XP, or 30
    // as a challenge.
    const CorrectionResult plain(QStringLiteral("Il a mangé une pome hier soir"),
                                 QStringLiteral("Il a mangé une pomme ce soir"), Language::french);
    EXPECT_EQ(r.record(AssistResult{plain}).xp, 15);
    EXPECT_EQ(r.record(AssistResult{plain}, true).xp, 30);
    EXPECT_EQ(r.completions().first().mistakeCount, 2);
    // The count of 2 is kept on the completion alone: mistake records are made from explanations,
    // and there are none.
    EXPECT_TRUE(r.mistakes().isEmpty());
}

TEST(LearningRecorder, Summaries) {
    TranslationResult noted;
    noted.source = QStringLiteral("Il pleut des cordes sur toute la région ce matin.");
    noted.translation = QStringLiteral("It is raining cats and dogs all over the region this morning.");
    // The summary takes its right side from the text between the double asterisks. A note without
    // them is passed over in favour of the source and the translation themselves.
    noted.notes = {{QStringLiteral("pleuvoir des cordes"), QStringLiteral("on dit **raining cats and dogs**"), {}}};
    TranslationResult plainTranslation = noted;
    plainTranslation.notes = {{QStringLiteral("terme"), QStringLiteral("sans emphase"), {}}};

    struct Case {
        const char* name;
        AssistResult result;
        const char16_t* from;
        const char16_t* to;
    };
    // An explanation with an empty wrong form falls back to the word diff. Long texts have their
    // runs of spaces collapsed first and are then cut to 21 characters plus an ellipsis, as in "Il
    // pleut des cordes s…".
    const Case cases[] = {
        {"first explanation", AssistResult{agreementCorrection()}, u"allé", u"allée"},
        {"first changes of the diff", AssistResult{agreementCorrection({agreement("", "allée")})}, u"allé", u"allée"},
        {"no change", AssistResult{CorrectionResult(QStringLiteral("  Tout est   juste ici, vraiment tout."),
                                                    QStringLiteral("  Tout est   juste ici, vraiment tout."), Language::french)},
         u"Tout est juste ici, v…", u"sans faute"},
        {"translation note", AssistResult{noted}, u"pleuvoir des cordes", u"raining cats and dogs"},
        {"translation without emphasis", AssistResult{plainTranslation}, u"Il pleut des cordes s…", u"It is raining cats an…"},
        {"rephrasing", AssistResult{RephraseResult{QStringLiteral("Salut"), QStringLiteral("Bonjour"), Language::french,
                                                   RephraseStyle::warm, {}}},
         u"Salut", u"Bonjour"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LearningRecorder::summary(c.result), std::pair(QString::fromUtf16(c.from), QString::fromUtf16(c.to)))
            << c.name;
}

TEST(LearningRecorder, TodayCountGoalAndLevelUp) {
    Recording r;
    LearningPreferences goalOfTwo = everything;
    goalOfTwo.dailyGoal = 2;
    // Yesterday's use and a review answer today do not count towards today.
    runTask(r.store->inner.save(completion(paris("2024-03-31T23:59:00"), WritingMode::correct, 630), {}, {}));
    // The answer adds its 5 XP to the 630 from yesterday, so the total starts at 635, although the
    // day's count of uses stays at 0.
    runTask(r.store->inner.save(card(r.now), reviewLog(r.now, true)));
    // An empty translation still counts as a use and earns the basic 5 XP.
    const AssistResult translation{TranslationResult{}};
    const Reward first = r.record(translation, false, goalOfTwo); // 635 + 5 = 640: still level 4
    EXPECT_EQ(first.todayCount, 1);
    EXPECT_FALSE(first.isGoalReached());
    EXPECT_EQ(first.leveledUpTo, std::nullopt);
    const Reward second = r.record(AssistResult{agreementCorrection()}, false, goalOfTwo); // 650: level 5
    EXPECT_TRUE(second.isGoalReached());
    EXPECT_EQ(second.leveledUpTo, 5);
    QStringList ids;
    for (const Badge& b : second.newBadges)
        ids << b.id;
    EXPECT_TRUE(ids.contains(QStringLiteral("level-5")));
    // The third use goes past the goal of 2. The flag marks the one use that reaches the goal, so
    // it is false again here.
    EXPECT_FALSE(r.record(translation, false, goalOfTwo).isGoalReached());
}

TEST(LearningRecorder, StreakBadgeAcrossTheClockChange) {
    Recording r; // Monday 1 April, after Saturday and the 23-hour Sunday
    // From Saturday 22:00 to Monday 10:00 just 35 hours pass (2 + 23 + 10). Counting elapsed
    // 24-hour spans would find one full day; counting Paris dates finds three in a row, with the
    // use recorded below as the third.
    runTask(r.store->inner.save(completion(paris("2024-03-30T22:00:00")), {}, {}));
    runTask(r.store->inner.save(completion(paris("2024-03-31T09:00:00")), {}, {}));
    QStringList ids;
    for (const Badge& b : r.record(AssistResult{TranslationResult{}}).newBadges)
        ids << b.id;
    EXPECT_TRUE(ids.contains(QStringLiteral("streak-3")));
}

TEST(LearningRecorder, StoreErrorsReachTheCallerAndNothingIsStored) {
    Recording r;
    r.store->failsCompletionReads = true;
    try {
        r.record(AssistResult{agreementCorrection()});
        // Reached when record returns normally. It notes the failure without ending the test, so
        // the checks on the store still run.
        ADD_FAILURE() << "no error";
    } catch (const CorvaneError& e) {
        EXPECT_EQ(e, CorvaneError::storageFailed(QStringLiteral("disk gone")));
    }
    // Nothing may be left half saved: the read that fails has to come before the completion and
    // its mistakes are written.
    EXPECT_TRUE(r.completions().isEmpty());
    EXPECT_TRUE(r.mistakes().isEmpty());
}

TEST(LearningRecorder, AnswersGradeRescheduleAndExplain) {
    struct Case {
        const char* name;
        qint64 box;
        const char* explanation;
        const char* picked;
        const char* rationale; // for the picked option, if any
        bool correct;
        qint64 boxAfter;
        // Paris wall-clock time. Cards fall due at the start of a day, not at the hour of the
        // answer: from 1 April at 10:00, box 1 gives 2 April, box 2 gives 3 April and box 6 gives
        // 3 May.
        const char* due;
        const char* feedback;
    };
    // A right answer moves the card up one box, with 6 as the top, and a wrong one sends it back
    // to box 1. Feedback gets a full stop unless the text already ends in closing punctuation or
    // is empty. The second case picks "allée" with the accent as a separate combining character,
    // which must match the composed form, while a capital letter makes the answer wrong.
    const Case cases[] = {
        {"right, box 6 stays", 6, "Accord du participe", "allée", nullptr, true, 6, "2024-05-03T00:00:00",
         "Exact. Accord du participe."},
        {"explanation already closed", 1, "Bravo !", "alle\u0301e", nullptr, true, 2, "2024-04-03T00:00:00",
         "Exact. Bravo !"},
        {"empty explanation", 1, "", "allée", nullptr, true, 2, "2024-04-03T00:00:00", "Exact. "},
        {"wrong, box 4 falls back", 4, "x", "allé", "Le participe s'accorde", false, 1, "2024-04-02T00:00:00",
         "Le participe s'accorde."},
        {"rationale ending in an ellipsis", 2, "x", "allé", "Regarde le sujet…", false, 1, "2024-04-02T00:00:00",
         "Regarde le sujet…"},
        {"letter case matters", 2, "x", "Allée", nullptr, false, 1, "2024-04-02T00:00:00",
         "Ce n'est pas la forme attendue ici."},
    };
    for (const Case& c : cases) {
        Recording r;
        ReviewCard k = card(paris("2024-03-01T10:00:00"), QStringLiteral("allée"), c.box);
        k.explanation = QString::fromUtf8(c.explanation);
        k.rationales.clear();
        // Filed under the picked option, which is how the answer finds it. A wrong pick without a
        // rationale gets the general sentence instead.
        if (c.rationale)
            k.rationales.insert(QString::fromUtf8(c.picked), QString::fromUtf8(c.rationale));
        // Stored without a log, so the one log found afterwards must come from the answer.
        runTask(r.store->inner.save(k, std::nullopt));

        const ReviewOutcome outcome = runTask(r.recorder.answer(k, QString::fromUtf8(c.picked)));
        EXPECT_EQ(outcome.isCorrect, c.correct) << c.name;
        EXPECT_EQ(outcome.xp, c.correct ? 5 : 0) << c.name;
        EXPECT_EQ(outcome.card.box, c.boxAfter) << c.name;
        EXPECT_EQ(outcome.card.lapses, c.correct ? 0 : 1) << c.name;
        EXPECT_EQ(outcome.card.dueDate, paris(c.due)) << c.name;
        EXPECT_EQ(outcome.feedback, QString::fromUtf8(c.feedback)) << c.name;
        // The rescheduled card replaces the stored one under the same id; a second entry would
        // fail this comparison.
        EXPECT_EQ(r.cards(), QList<ReviewCard>{outcome.card}) << c.name;
        const auto logs = runTask(r.store->inner.reviewLogs({}, {}));
        ASSERT_EQ(logs.size(), 1) << c.name;
        EXPECT_EQ(logs[0].cardID, k.id);
        EXPECT_EQ(logs[0].isCorrect, c.correct);
        EXPECT_EQ(logs[0].date, r.now);
    }
}

TEST(LearningRecorder, AddingToTheReviewsOnRequest) {
    Recording r;
    // Both right forms, "allée" and "marché", occur in the corrected sentence, so each explanation
    // can become a card.
    const CorrectionResult correction = agreementCorrection({agreement(), agreement("mache", "marché")});
    // For corrections the return value is the number of cards added, so repeating the request
    // gives 0.
    EXPECT_EQ(runTask(r.recorder.addToReviews(correction.explanations[0], correction)), 1);
    EXPECT_EQ(runTask(r.recorder.addToReviews(correction.explanations[0], correction)), 0);
    EXPECT_EQ(runTask(r.recorder.addToReviews(AssistResult{correction})), 1); // only the second is new
    EXPECT_EQ(r.cards().size(), 2);
    EXPECT_EQ(runTask(r.recorder.addToReviews(AssistResult{RephraseResult{}})), 0);

    TranslationResult translation;
    translation.translation = QStringLiteral("I am going home tonight.");
    translation.targetLanguage = Language::english;
    translation.notes = {{QStringLiteral("rentrer"), QStringLiteral("**going home**"), {}},
                         {QStringLiteral("ce soir"), QStringLiteral("**tonight**"), {}}};
    // The translation has two notes, so 0 and 1 are valid; an index on either side of that range
    // is refused and saves nothing.
    EXPECT_FALSE(runTask(r.recorder.addToReviews(-1, translation)));
    EXPECT_FALSE(runTask(r.recorder.addToReviews(2, translation)));
    EXPECT_EQ(r.cards().size(), 2);
    EXPECT_TRUE(runTask(r.recorder.addToReviews(1, translation)));
    EXPECT_EQ(r.cards().size(), 3);
    // For a translation note the result tells whether it is in the reviews, not whether this call
    // added it, so a repeat is still true.
    EXPECT_TRUE(runTask(r.recorder.addToReviews(1, translation))); // already in the reviews: nothing saved
    EXPECT_EQ(r.cards().size(), 3);
    EXPECT_FALSE(runTask(r.recorder.addToReviews(5, RephraseResult{})));
}

TEST(LearningRecorder, EnrichAttachesLateExplanations) {
    Recording r;
    // Recorded without explanations, as when they arrive later; the reward's completion id is what
    // ties them to this use.
    const Reward reward = r.record(AssistResult{agreementCorrection({})});
    EXPECT_EQ(runTask(r.recorder.enrich(reward.completionID, agreementCorrection({}), everything)), 0);
    EXPECT_TRUE(r.mistakes().isEmpty());

    // The completion's own earlier mistakes never count towards a repetition.
    EXPECT_EQ(runTask(r.recorder.enrich(reward.completionID, agreementCorrection({agreement(), agreement()}), everything)), 0);
    // Two agreement mistakes are already stored by now, but under this same completion, so the
    // third still makes no card.
    EXPECT_EQ(runTask(r.recorder.enrich(reward.completionID, agreementCorrection(), everything)), 0);
    EXPECT_EQ(r.mistakes().size(), 3);
    // Another completion's two mistakes do.
    EXPECT_EQ(runTask(r.recorder.enrich(QUuid::createUuid(), agreementCorrection(), everything)), 1);
    // The random id above matches no stored completion, and enrich does not create one for it.
    EXPECT_EQ(r.completions().size(), 1);
    // The count stays at the one changed word found when the use was recorded, even though three
    // mistakes have since been attached to it.
    EXPECT_EQ(r.completions().first().mistakeCount, agreementCorrection({}).correctionCount());
}
