/*
 * Runs a whole assist session against scripted engine replies and a store whose reads and saves
 * can be held back or made to fail. One group of tests turns a rule or a note of the shown result
 * into a review card; the other adds changes accepted after a use was recorded to that same use.
 * Replies are queued before the action that consumes them. To test overlapping work, a task is
 * started, settled until it waits on a gate, and finished once the gate opens.
 */
#include "SessionHarness.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;
using Review = RuleStatus::Review;

namespace {

// Reported when reading or saving the stored data fails. The two notices below are refusals
// instead: the store works, but the note offers nothing to ask about.
const QString progressNotice = u"Ta progression n'a pas pu être enregistrée."_s;
const QString translationNotice =
    u"Pas de carte possible pour cette note : rien à y retrouver dans la traduction."_s;
const QString rephraseNotice =
    u"Pas de carte possible pour ce changement : rien à y retrouver dans la reformulation."_s;

QList<Review> reviews(const AssistSession& session) {
    QList<Review> out;
    for (const RuleStatus& status : session.ruleStatuses())
        out.append(status.review);
    return out;
}

// Reads the inner store directly, not the outer one on which the tests set gates and errors.
qsizetype cardCount(SessionHarness& h) {
    return runTask(h.store->inner->cards()).size();
}

// A short correction with two explained rules, both of which can become cards.
void correctTwoRules(SessionHarness& h) {
    // With the second pass off, the rules are those of the single reply queued here, and no
    // further reply has to be scripted.
    h.settings.setExplainsCorrections(false);
    h.correct(u"I has a cats."_s, correctionReply(u"I have a cat."_s, {{u"has"_s, u"have"_s, u"Accord"_s},
                                                                       {u"cats"_s, u"cat"_s, u"Pluriel"_s}}));
}

// A translation with notes: the first two name words of the translation, the third a word it lacks.
void translateWithNotes(SessionHarness& h) {
    h.settings.setExplainsCorrections(false);
    h.select(u"I eat a red apple."_s);
    // The word in bold is what the card asks for, so it has to occur in the translation. The
    // English term alone would not be enough.
    h.reply(compact(QJsonObject{
        {"translation", u"Je mange une pomme rouge."_s},
        {"notes", QJsonArray{QJsonObject{{"term", u"apple"_s}, {"explanation", u"Ici **pomme**."_s}},
                             QJsonObject{{"term", u"red"_s}, {"explanation", u"**rouge**"_s}},
                             QJsonObject{{"term", u"eat"_s}, {"explanation", u"Pas **dévorer**."_s}}}}}));
    runTask(h.session.start(WritingMode::translate));
}

// A rephrasing whose first note names its rewrite and whose second has none.
void rephraseWithNotes(SessionHarness& h) {
    h.settings.setExplainsCorrections(false);
    h.select(u"I want to get the document quickly."_s);
    // "obtain" occurs in the rephrased text, which lets the first note become a card. The second
    // gives no words to look for.
    h.reply(compact(QJsonObject{
        {"rephrased", u"I would like to obtain the document promptly."_s},
        {"notes",
         QJsonArray{
             QJsonObject{{"term", u"get"_s}, {"explanation", u"Plus soutenu."_s}, {"rewrite", u"obtain"_s}},
             QJsonObject{{"term", u"quickly"_s}, {"explanation", u"Plus précis."_s}}}}}));
    runTask(h.session.start(WritingMode::rephrase));
}

// A long text corrected in three explained changes, shown as a per-change review.
const QString longOriginal = u"I has a cats and they goes home. "_s + QString(120, u'x') + u" end"_s;
// Works on a copy, since replace edits the string in place. Deriving the corrected text from the
// original keeps the long tail identical, so the three words are the only differences.
QString longCorrected() {
    return QString(longOriginal).replace(u"I has a cats and they goes"_s, u"I have a cat and they go"_s);
}
// Listed in the order of the text, which is the order in which acceptChange reaches them. Sorted
// by title, "Conjugaison" comes before "Pluriel", so expected lists below do not follow the order
// of acceptance.
const QList<Mistake> longMistakes{{u"has"_s, u"have"_s, u"Accord"_s},
                                  {u"cats"_s, u"cat"_s, u"Pluriel"_s},
                                  {u"goes"_s, u"go"_s, u"Conjugaison"_s}};

// The titles of the stored mistakes, checking they all belong to the one recorded completion.
QStringList recordedTitles(SessionHarness& h) {
    const auto completions = h.completions();
    // A fatal assertion cannot be used in a function that returns a value, so the test goes on
    // after a failure here. That is why the loop checks for an empty list before it reads the
    // first completion.
    EXPECT_EQ(completions.size(), 1);
    QStringList titles;
    for (const MistakeRecord& m : h.mistakes()) {
        if (!completions.isEmpty())
            EXPECT_EQ(m.completionID, completions[0].id);
        titles.append(m.title);
    }
    // Sorting frees the comparison from the storage order. Duplicates are kept, so a change stored
    // twice would show up as a repeated title.
    titles.sort();
    return titles;
}

} // namespace

TEST(ReviseLaterRule, AddsTheRuleThenRefreshesItsStatusAndTheOpenPane) {
    SessionHarness h;
    correctTwoRules(h);
    ASSERT_EQ(reviews(h.session), (QList{Review::available, Review::available}));
    // The pane is opened before the save, so the check after it shows that an open pane is
    // refreshed in place.
    runTask(h.session.openDetail(0));
    ASSERT_TRUE(h.session.ruleDetail());
    EXPECT_FALSE(h.session.ruleDetail()->isInReviews);

    runTask(h.session.reviseLaterRule(0));
    EXPECT_EQ(cardCount(h), 1);
    EXPECT_EQ(reviews(h.session), (QList{Review::inReviews, Review::available}));
    ASSERT_TRUE(h.session.ruleDetail());
    EXPECT_TRUE(h.session.ruleDetail()->isInReviews);
    EXPECT_FALSE(h.session.notice());

    // Another rule: its status follows, the pane stays on the rule it shows.
    runTask(h.session.reviseLaterRule(1));
    EXPECT_EQ(cardCount(h), 2);
    EXPECT_EQ(reviews(h.session), (QList{Review::inReviews, Review::inReviews}));
    // Saving rule 1 must not open its detail over that of rule 0.
    EXPECT_EQ(h.session.detailIndex(), 0);
}

TEST(ReviseLaterRule, DoesNothingOutsideAnAvailableRuleOfTheShownCorrection) {
    struct Case {
        const char* name;
        std::function<void(SessionHarness&)> show;
        int index;
    };
    const QList<Case> cases{
        {"index before the rules", correctTwoRules, -1},
        {"index past the rules", correctTwoRules, 2},
        {"spaced repetition off",
         [](SessionHarness& h) {
             // Set before the correction is shown, so the rules start out as unavailable and the
             // request for a valid index must still be refused.
             h.settings.setSpacedRepetition(false);
             correctTwoRules(h);
             ASSERT_EQ(reviews(h.session), (QList{Review::unavailable, Review::unavailable}));
         },
         0},
        {"a translation is shown", translateWithNotes, 0},
        {"the panel was closed",
         [](SessionHarness& h) {
             // The index was valid a moment ago; closing the panel is enough to make the request
             // do nothing.
             correctTwoRules(h);
             h.session.dismiss();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps a card or a notice of one case from reaching the next.
        SessionHarness h;
        c.show(h);
        // Taken after the case is set up, so the comparison covers what the request itself
        // changes, whatever statuses the case starts from.
        const QList<RuleStatus> before = h.session.ruleStatuses();
        runTask(h.session.reviseLaterRule(c.index));
        EXPECT_EQ(cardCount(h), 0);
        EXPECT_EQ(h.session.ruleStatuses(), before);
        EXPECT_FALSE(h.session.notice());
    }
}

TEST(ReviseLaterRule, OneSaveAtATimeAndAFailedSaveIsReportedThenRetried) {
    SessionHarness h;
    correctTwoRules(h);
    auto gate = std::make_shared<AsyncEvent>();
    // Holds the first save at its store read, leaving it unfinished while the second request
    // arrives.
    h.store->readGate = gate;
    auto first = h.session.reviseLaterRule(0);
    // Lets the first task run up to the gate; without this the second request might not find a
    // save under way.
    settle();
    auto second = h.session.reviseLaterRule(1);
    settle();
    EXPECT_TRUE(second.isReady()); // ignored while the first save runs, without waiting for it
    gate->set();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(cardCount(h), 1);
    // The ignored request is dropped, not queued: rule 1 stays available and needs a new request.
    EXPECT_EQ(reviews(h.session), (QList{Review::inReviews, Review::available}));

    h.store->readError = CorvaneError::storageFailed(u"locked"_s);
    runTask(h.session.reviseLaterRule(1));
    EXPECT_EQ(h.session.notice(), progressNotice);
    // A failed save must leave the rule available, or it could not be asked for again.
    EXPECT_EQ(reviews(h.session), (QList{Review::inReviews, Review::available}));

    h.store->readError.reset();
    runTask(h.session.reviseLaterRule(1)); // the failure released the save
    EXPECT_EQ(cardCount(h), 2);
    EXPECT_EQ(reviews(h.session), (QList{Review::inReviews, Review::inReviews}));
}

// A save that outlives its panel still stores the card, publishes nothing, and frees the next request.
TEST(ReviseLaterRule, SaveOutlivingThePanelLeavesTheNextCorrectionFree) {
    SessionHarness h;
    correctTwoRules(h);
    auto gate = std::make_shared<AsyncEvent>();
    h.store->readGate = gate;
    auto saving = h.session.reviseLaterRule(0);
    settle();
    // The panel closes while the save is still waiting, so what the save does next no longer has a
    // rule to update.
    h.session.dismiss();
    gate->set();
    runTask(std::move(saving));
    EXPECT_TRUE(h.session.phase().isIdle());
    EXPECT_TRUE(h.session.ruleStatuses().isEmpty());
    EXPECT_FALSE(h.session.detailIndex());
    // Closing the panel does not cancel the card the user asked for.
    EXPECT_EQ(cardCount(h), 1);

    h.correct(u"She go home."_s, correctionReply(u"She goes home."_s, {{u"go"_s, u"goes"_s, u"Accord"_s}}));
    ASSERT_EQ(reviews(h.session), QList{Review::available});
    // This request would be ignored if the mark of a running save were cleared only while its own
    // panel is open.
    runTask(h.session.reviseLaterRule(0));
    EXPECT_EQ(reviews(h.session), QList{Review::inReviews});
}

TEST(ReviseLaterNote, SavesTheNoteCardOrSaysWhyNot) {
    // "saved" covers both the card and the index among the notes in reviews, while "notice" is the
    // message expected, if any. A correction has no notes, so it is refused without a message.
    struct Case {
        const char* name;
        std::function<void(SessionHarness&)> show;
        int index;
        bool saved;
        std::optional<QString> notice;
    };
    const QList<Case> cases{
        {"translation note found in the text", translateWithNotes, 0, true, std::nullopt},
        {"translation note absent from the text", translateWithNotes, 2, false, translationNotice},
        {"index past the translation's notes", translateWithNotes, 7, false, translationNotice},
        {"rephrasing note with its rewrite", rephraseWithNotes, 0, true, std::nullopt},
        {"rephrasing note without a rewrite", rephraseWithNotes, 1, false, rephraseNotice},
        {"index past the rephrasing's notes", rephraseWithNotes, 5, false, rephraseNotice},
        {"a correction is shown", correctTwoRules, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        c.show(h);
        // Makes sure a result is on screen; otherwise the cases that expect no card would pass for
        // the wrong reason.
        ASSERT_TRUE(h.session.phase().isResult());
        runTask(h.session.reviseLaterNote(c.index));
        // The set holds note indexes of the shown result, so a refused note must leave it empty.
        EXPECT_EQ(h.session.notesInReviews(), c.saved ? QSet<int>{c.index} : QSet<int>());
        EXPECT_EQ(cardCount(h), c.saved ? 1 : 0);
        EXPECT_EQ(h.session.notice(), c.notice);
    }
}

TEST(ReviseLaterNote, NothingIsPublishedOnAResultShownSinceAndFailuresAreReported) {
    SessionHarness h;
    translateWithNotes(h);
    auto gate = std::make_shared<AsyncEvent>();
    h.store->readGate = gate;
    auto saving = h.session.reviseLaterNote(0);
    settle();
    auto second = h.session.reviseLaterNote(1);
    settle();
    EXPECT_TRUE(second.isReady()); // ignored while the first save runs, without waiting for it
    // Queued before the switch, which asks the engine for a rephrasing while the save of the
    // translation's note is still waiting.
    h.reply(rephraseReply(u"I consume a red apple."_s));
    runTask(h.session.switchMode(WritingMode::rephrase));
    ASSERT_TRUE(std::holds_alternative<RephraseResult>(h.session.result()->value));
    gate->set();
    runTask(std::move(saving));
    runTask(std::move(second));
    EXPECT_EQ(cardCount(h), 1); // stored, but the rephrasing shown now has no such note in the reviews
    // Note 0 belonged to the translation. Publishing its index now would mark note 0 of another
    // result.
    EXPECT_TRUE(h.session.notesInReviews().isEmpty());
    EXPECT_FALSE(h.session.notice());

    // Back on the translation, whose earlier notes set was emptied by the switch: a failed save.
    runTask(h.session.switchMode(WritingMode::translate));
    // No reply was queued for the switch back, so the test relies on the session still having the
    // earlier translation.
    h.store->readError = CorvaneError::storageFailed(u"locked"_s);
    runTask(h.session.reviseLaterNote(1));
    EXPECT_EQ(h.session.notice(), progressNotice);
    EXPECT_TRUE(h.session.notesInReviews().isEmpty());
    h.store->readError.reset();
    runTask(h.session.reviseLaterNote(1));
    // Contains 1 alone: the card of note 0 was stored during the switch, but its index was not
    // published and does not come back.
    EXPECT_EQ(h.session.notesInReviews(), QSet<int>{1});
    // One card comes from the save that outlived its result and one from this retry; the failed
    // attempt added none.
    EXPECT_EQ(cardCount(h), 2);
}

// Changes accepted after the use was recorded reach the same completion once each, without a new reward.
TEST(AttachLateChanges, AddsEachNewlyAcceptedChangeOnceToTheRecordedUse) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.correct(longOriginal, correctionReply(longCorrected(), longMistakes));
    ASSERT_TRUE(h.session.review());
    ASSERT_EQ(h.session.review()->items.size(), 3);

    // Accepts the current change, "has", and moves to the next one, so repeated calls go through
    // the changes in text order.
    h.session.acceptChange();
    // The first copy records the use. Later ones find it recorded and can at most add mistakes to
    // it.
    runTask(h.session.copy());
    EXPECT_EQ(recordedTitles(h), QStringList{u"Accord"_s});
    runTask(h.session.copy()); // nothing new accepted
    EXPECT_EQ(recordedTitles(h), QStringList{u"Accord"_s});

    h.session.acceptChange();
    runTask(h.session.copy());
    EXPECT_EQ(recordedTitles(h), (QStringList{u"Accord"_s, u"Pluriel"_s}));

    h.session.acceptAllChanges();
    runTask(h.session.accept()); // written back; the last change joins the same use
    EXPECT_EQ(recordedTitles(h), (QStringList{u"Accord"_s, u"Conjugaison"_s, u"Pluriel"_s}));
    // Three copies and a replacement count as one use: one reward, one event and one completion.
    EXPECT_EQ(h.session.rewardSerial(), 1);
    EXPECT_EQ(h.eventNames().count(u"assist_used"_s), 1);
    // Copying does not touch the selected text, so the single replacement is the one made by
    // accepting.
    EXPECT_EQ(h.selections->replacements().size(), 1);
    EXPECT_TRUE(h.session.phase().isIdle());
}

TEST(AttachLateChanges, FailedWriteIsReportedAndTheChangesAreTriedAgain) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.correct(longOriginal, correctionReply(longCorrected(), longMistakes));
    h.session.acceptChange();
    runTask(h.session.copy());
    ASSERT_EQ(recordedTitles(h), QStringList{u"Accord"_s});

    h.session.acceptChange();
    // Set after the first copy, so the use itself is recorded and just the late addition fails.
    h.store->saveError = CorvaneError::storageFailed(u"disk full"_s);
    runTask(h.session.copy());
    EXPECT_EQ(h.session.notice(), progressNotice);
    // The failed addition must leave what was stored before it intact.
    EXPECT_EQ(recordedTitles(h), QStringList{u"Accord"_s});

    // A failed late write keeps the panel, as a failed recording does.
    h.store->saveError.reset();
    // Nothing new is accepted before this copy. "Pluriel" is written because a failed change still
    // counts as unsaved; marking it as done before the write succeeded would lose it.
    runTask(h.session.copy());
    EXPECT_EQ(recordedTitles(h), (QStringList{u"Accord"_s, u"Pluriel"_s}));
    EXPECT_EQ(h.session.rewardSerial(), 1);
}

// While the recorded correction still waits for its explanations, later acceptances widen what the second
// pass attaches; once it has, accepting again adds nothing twice.
TEST(AttachLateChanges, ChangesAcceptedBeforeTheSecondPassEndsJoinItsExplanations) {
    SessionHarness h;
    h.select(longOriginal);
    // This reply carries no explanations and the second pass stays on, so the session asks for
    // them separately. Replies are taken in order: the gated one must be queued second.
    h.reply(correctionReply(longCorrected()));
    auto gate = std::make_shared<AsyncEvent>();
    h.engine->add(ScriptedReply::gated(gate, explanationsReply(longMistakes)));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.review());
    // The correction is already usable while its explanations are awaited, which is the window
    // this test needs.
    ASSERT_TRUE(h.session.isEnriching());

    h.session.acceptChange();
    runTask(h.session.copy());
    EXPECT_EQ(h.completions().size(), 1);
    // The use is recorded at once, but a mistake needs its explanation, so none can be stored yet.
    EXPECT_TRUE(h.mistakes().isEmpty());
    // Accepted after the recording and before the explanations arrive: the second pass must use
    // the decisions as they stand when it ends, not those at the first copy.
    h.session.acceptChange();
    runTask(h.session.copy());
    EXPECT_TRUE(h.mistakes().isEmpty());

    gate->set();
    // Waits for the second pass, which is not part of the task returned by start.
    h.drain();
    // All three explanations have arrived, but "goes" is still undecided, so "Conjugaison" is left
    // out.
    EXPECT_EQ(recordedTitles(h), (QStringList{u"Accord"_s, u"Pluriel"_s}));
    runTask(h.session.copy());
    EXPECT_EQ(recordedTitles(h), (QStringList{u"Accord"_s, u"Pluriel"_s}));

    // From here the explanations are known, so the last change is added by the copy itself, as in
    // the tests without a second pass.
    h.session.acceptChange();
    runTask(h.session.copy());
    EXPECT_EQ(recordedTitles(h), (QStringList{u"Accord"_s, u"Conjugaison"_s, u"Pluriel"_s}));
    EXPECT_EQ(h.session.rewardSerial(), 1);
}
