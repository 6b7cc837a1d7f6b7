/*
 * Holds the behaviour that each learning store implementation has to share, as a suite
 * parameterised by a store factory. Each test builds a new store over its own temporary folder,
 * writes through the wrapper or directly on the store, and runs every task to its result before
 * the next step, so reads see the finished writes. The expectations cover order, time windows,
 * card keys and redaction. The one difference they allow is where a replaced card lands among
 * cards of the same date, which the factory states.
 */
#include "LearningStoreContract.h"

#include "LearningFixtures.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

using corvane::testing::runTask;
using namespace corvane;
using namespace corvane::test;

namespace {

class Store {
public:
    explicit Store(const LearningStoreFactory& factory) : store(factory.make(folder.path())) {}

    // Must stay declared before store: the constructor passes this folder's path to the factory
    // while it initialises store, and members are initialised in declaration order. Destruction
    // runs the other way, so the wrapper lets go of the store before the folder is deleted.
    QTemporaryDir folder;
    std::shared_ptr<LearningStore> store;

    void save(const CompletionRecord& c, QList<MistakeRecord> m = {}, QList<ReviewCard> k = {}) {
        runTask(store->save(c, std::move(m), std::move(k)));
    }
    void save(const ReviewCard& c, std::optional<ReviewLog> log = std::nullopt) {
        runTask(store->save(c, log));
    }
    // An unset bound leaves that side of the window open, so a call without arguments reads the
    // whole history.
    QList<CompletionRecord> completions(std::optional<QDateTime> from = {},
                                        std::optional<QDateTime> to = {}) {
        return runTask(store->completions(from, to));
    }
    QList<MistakeRecord> mistakes(std::optional<QDateTime> from = {}, std::optional<QDateTime> to = {}) {
        return runTask(store->mistakes(from, to));
    }
    QList<ReviewLog> logs(std::optional<QDateTime> from = {}, std::optional<QDateTime> to = {}) {
        return runTask(store->reviewLogs(from, to));
    }
    QList<ReviewCard> cards() { return runTask(store->cards()); }
};

// Keeps the order of the records, which lets a test compare sequence alone without spelling out
// each record.
template <typename Record> QList<QUuid> ids(const QList<Record>& records) {
    QList<QUuid> out;
    for (const Record& r : records)
        out.append(r.id);
    return out;
}

const QDateTime t0 = utc("2024-05-01T08:00:00Z");
// The 250 milliseconds make a store that rounds to whole seconds fail, both in the field
// comparison and at window bounds set to this instant.
const QDateTime t1 = utc("2024-05-02T08:00:00.250Z");
const QDateTime t2 = utc("2024-05-03T08:00:00Z");

} // namespace

TEST_P(LearningStoreContract, FreshStoreReadsEmpty) {
    Store s(GetParam());
    EXPECT_TRUE(s.completions().isEmpty());
    EXPECT_TRUE(s.mistakes().isEmpty());
    EXPECT_TRUE(s.logs().isEmpty());
    EXPECT_TRUE(s.cards().isEmpty());
}

TEST_P(LearningStoreContract, RecordsComeBackFieldForField) {
    Store s(GetParam());
    CompletionRecord correction = completion(t0);
    // Decomposed accents, a character outside the 16-bit range and both kinds of quote must come
    // back unit for unit; QString equality does not normalise, so a store that composed the
    // accents would fail.
    correction.input = QStringLiteral("Ça va, e\u0301te\u0301 🌞 \"quoted\" 'single'");
    correction.challenge = true;
    correction.mistakeCount = 3;
    CompletionRecord translation = completion(t1, WritingMode::translate);
    // Optionals are cleared on some records so that an absent value has to come back absent, not
    // as zero or a default.
    translation.scoreBefore.reset();
    CompletionRecord rephrase = completion(t2, WritingMode::rephrase);
    rephrase.targetLanguage.reset();
    rephrase.scoreBefore.reset();

    ReviewCard fresh = card(t0);
    ReviewCard answered = card(t1, QStringLiteral("mangée"), 3);
    answered.lastReviewedAt = t2;
    answered.lapses = 2;
    answered.rationales.insert(QStringLiteral("a mangés"), QStringLiteral("« a mangés » ne va pas."));
    MistakeRecord m = mistake(t0, MistakeCategory::wordOrder, Language::german, correction.id);

    s.save(correction, {m}, {fresh});
    s.save(translation);
    s.save(rephrase);
    s.save(answered, reviewLog(t2, false, answered.id));

    // Saved oldest first and read newest first, so the order comes from the dates.
    EXPECT_EQ(s.completions(), (QList<CompletionRecord>{rephrase, translation, correction}));
    EXPECT_EQ(s.mistakes(), QList<MistakeRecord>{m});
    EXPECT_EQ(s.cards(), (QList<ReviewCard>{answered, fresh}));
    ASSERT_EQ(s.logs().size(), 1);
    EXPECT_EQ(s.logs().first().cardID, answered.id);
    EXPECT_FALSE(s.logs().first().isCorrect);
}

TEST_P(LearningStoreContract, WindowsIncludeTheLowerBoundAndExcludeTheUpper) {
    Store s(GetParam());
    const CompletionRecord early = completion(t0);
    const CompletionRecord firstTie = completion(t1);
    const CompletionRecord secondTie = completion(t1);
    const CompletionRecord late = completion(t2);
    s.save(early);
    s.save(firstTie);
    s.save(secondTie);
    s.save(late);

    // Dates descend, but equal dates keep the order in which they were saved. Reversing the
    // insertion order would swap the two ties.
    EXPECT_EQ(ids(s.completions()), (QList<QUuid>{late.id, firstTie.id, secondTie.id, early.id}));
    EXPECT_EQ(ids(s.completions(t1, t2)), (QList<QUuid>{firstTie.id, secondTie.id}));
    EXPECT_EQ(ids(s.completions(t1)), (QList<QUuid>{late.id, firstTie.id, secondTie.id}));
    EXPECT_EQ(ids(s.completions(std::nullopt, t1)), QList<QUuid>{early.id});
    // With equal bounds the window is empty, even though two records sit exactly on that instant.
    EXPECT_TRUE(s.completions(t1, t1).isEmpty());

    // The same rules hold for mistakes and review logs.
    const MistakeRecord m0 = mistake(t0), m1 = mistake(t1), m1b = mistake(t1);
    // Appended out of date order, with both t1 mistakes in one batch: the read has to sort by date
    // and still keep m1 ahead of m1b.
    runTask(s.store->append({m1, m0, m1b}, {}));
    EXPECT_EQ(ids(s.mistakes()), (QList<QUuid>{m1.id, m1b.id, m0.id}));
    EXPECT_EQ(ids(s.mistakes(t0, t1)), QList<QUuid>{m0.id});
    const ReviewCard answered = card(t0);
    const ReviewLog l1 = reviewLog(t1, true, answered.id), l2 = reviewLog(t2, false, answered.id);
    s.save(answered, l1);
    // The second save replaces the card but adds to the logs, so both answers remain.
    s.save(answered, l2);
    EXPECT_EQ(ids(s.logs()), (QList<QUuid>{l2.id, l1.id}));
    EXPECT_EQ(ids(s.logs(t2)), QList<QUuid>{l2.id});
}

TEST_P(LearningStoreContract, CardsComeNewestFirstAndSavingAgainReplaces) {
    Store s(GetParam());
    const ReviewCard old = card(t0, QStringLiteral("vieux"));
    const ReviewCard a = card(t1, QStringLiteral("un"));
    const ReviewCard b = card(t1, QStringLiteral("deux"));
    const ReviewCard c = card(t1, QStringLiteral("trois"));
    const ReviewCard newest = card(t2, QStringLiteral("neuf"));
    // Three cards with one date arrive in a single save, which pins the order inside a batch; the
    // older and newer cards follow later to show that date outranks save order.
    s.save(completion(t1), {}, {a, b, c});
    s.save(old);
    s.save(newest);
    EXPECT_EQ(ids(s.cards()), (QList<QUuid>{newest.id, a.id, b.id, c.id, old.id}));

    // Same id with new review fields. The date that orders cards is untouched, so the card stays
    // between newest and old, and only its place among the t1 cards can vary.
    ReviewCard answered = a;
    answered.box = 2;
    answered.lapses = 1;
    answered.dueDate = t2;
    answered.lastReviewedAt = t2;
    s.save(answered);
    const QList<ReviewCard> cards = s.cards();
    ASSERT_EQ(cards.size(), 5);
    const QList<QUuid> expected = GetParam().replacedCardMovesLast
                                      ? QList<QUuid>{newest.id, b.id, c.id, a.id, old.id}
                                      : QList<QUuid>{newest.id, a.id, b.id, c.id, old.id};
    EXPECT_EQ(ids(cards), expected);
    EXPECT_TRUE(cards.contains(answered));
    // Saving a card without a log must not invent one.
    EXPECT_TRUE(s.logs().isEmpty());

    const ReviewCard added = card(t0, QStringLiteral("ajout"));
    s.save(added, reviewLog(t2, true, added.id));
    EXPECT_EQ(s.cards().size(), 6);
    EXPECT_EQ(s.logs().size(), 1);
}

TEST_P(LearningStoreContract, AddingNewCardsSkipsKeysAlreadyStoredOrRepeated) {
    Store s(GetParam());
    const ReviewCard stored = card(t0, QStringLiteral("allée"));
    s.save(stored);
    ReviewCard sameKey = card(t1, QStringLiteral("allée")); // another id, the stored card's key
    const ReviewCard fresh = card(t1, QStringLiteral("venue"));
    ReviewCard repeated = fresh;
    repeated.id = QUuid::createUuid();
    // Language is part of the key, so the same answer in Spanish counts as a new card, while a
    // different id or date alone does not.
    ReviewCard otherLanguage = sameKey;
    otherLanguage.id = QUuid::createUuid();
    otherLanguage.language = Language::spanish;

    const QList<ReviewCard> added = runTask(s.store->addNewCards({sameKey, fresh, repeated, otherLanguage}));
    // The result lists just the cards that were added, in the order given: sameKey collides with
    // the stored card and repeated collides with fresh from the same call.
    EXPECT_EQ(ids(added), (QList<QUuid>{fresh.id, otherLanguage.id}));
    EXPECT_EQ(s.cards().size(), 3);
    // A batch made only of duplicates is not an error; it adds nothing and returns an empty list.
    EXPECT_TRUE(runTask(s.store->addNewCards({sameKey, repeated})).isEmpty());
    EXPECT_EQ(s.cards().size(), 3);
}

// A use's cards are chosen from a read taken before its save: an addition in between must not give a key
// twice.
TEST_P(LearningStoreContract, SavingAUseOrAppendingSkipsCardsWhoseKeyIsStored) {
    Store s(GetParam());
    const ReviewCard stored = card(t0, QStringLiteral("allée"));
    s.save(stored);
    ReviewCard sameKey = card(t1, QStringLiteral("allée"));
    const ReviewCard fresh = card(t1, QStringLiteral("venue"));
    ReviewCard repeated = fresh;
    repeated.id = QUuid::createUuid();

    s.save(completion(t1), {mistake(t1, MistakeCategory::agreement)}, {sameKey, fresh, repeated});
    // One stored card plus fresh makes two. The duplicates are dropped one by one and do not stop
    // the mistake or the use from being saved.
    EXPECT_EQ(s.cards().size(), 2);
    EXPECT_EQ(s.mistakes().size(), 1);
    EXPECT_EQ(s.completions().size(), 1);

    ReviewCard again = fresh;
    again.id = QUuid::createUuid();
    runTask(s.store->append({mistake(t2, MistakeCategory::agreement)}, {again, sameKey}));
    EXPECT_EQ(s.cards().size(), 2);
    EXPECT_EQ(s.mistakes().size(), 2);
}

TEST_P(LearningStoreContract, RedactionBlanksOldTextsAndDropsOldMistakesAndCards) {
    Store s(GetParam());
    const QDateTime cut = t1;
    // One millisecond before the cut is the latest instant that counts as old; a record exactly at
    // the cut is kept whole.
    const QDateTime justBefore = cut.addMSecs(-1);
    const CompletionRecord old = completion(justBefore);
    const CompletionRecord atCut = completion(cut);
    const ReviewCard oldCard = card(justBefore); // due tomorrow, still removed
    const ReviewCard cardAtCut = card(cut, QStringLiteral("garde"));
    const MistakeRecord oldMistake = mistake(justBefore);
    const MistakeRecord keptMistake = mistake(cut);
    s.save(old, {oldMistake}, {oldCard});
    s.save(atCut, {keptMistake}, {cardAtCut});
    s.save(oldCard, reviewLog(justBefore, true, oldCard.id));

    runTask(s.store->redactHistory(cut));
    // Old uses stay in the history with their texts blanked, whereas old mistakes and cards
    // disappear.
    EXPECT_EQ(s.completions(), (QList<CompletionRecord>{atCut, old.redacted()}));
    // These two checks look at redacted() itself; otherwise the comparison above would also pass
    // if it wiped the points or kept the summaries.
    EXPECT_EQ(old.redacted().xp, old.xp);
    EXPECT_TRUE(old.redacted().summaryFrom.isEmpty());
    EXPECT_EQ(ids(s.mistakes()), QList<QUuid>{keptMistake.id});
    EXPECT_EQ(ids(s.cards()), QList<QUuid>{cardAtCut.id});
    EXPECT_EQ(s.logs().size(), 1);

    // Without a cut everything is redacted whatever its date. The use blanked in the first pass
    // comes through unchanged, and the review log survives both passes.
    runTask(s.store->redactHistory(std::nullopt));
    EXPECT_EQ(s.completions(), (QList<CompletionRecord>{atCut.redacted(), old.redacted()}));
    EXPECT_TRUE(s.mistakes().isEmpty());
    EXPECT_TRUE(s.cards().isEmpty());
    EXPECT_EQ(s.logs().size(), 1);
}

TEST_P(LearningStoreContract, ReturnedListsAreTheCallersOwn) {
    Store s(GetParam());
    s.save(completion(t0));
    QList<CompletionRecord> read = s.completions();
    // Writing through the returned list must not reach the store, even if the list shares its data
    // with it until the first change.
    read[0].input = QStringLiteral("changé");
    read.append(completion(t1));
    EXPECT_EQ(s.completions().size(), 1);
    EXPECT_NE(s.completions().first().input, QStringLiteral("changé"));
}
