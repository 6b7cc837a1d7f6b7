// Behaviours of the session that no other test pins down: each of these once survived a deliberate fault.
#include "SessionHarness.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

const QString sentence = u"I has a cat."_s;
const QString fixedSentence = u"I have a cat."_s;
// The one word that differs between the two sentences above, so an explanation built from it
// matches the change found in the correction.
const Mistake hasHave{u"has"_s, u"have"_s, u"Accord"_s, {u"had"_s}};

} // namespace

TEST(SessionGuards, TheExplainCommandSaysSoWhenItsExplanationsFail) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    // The correction takes the first reply and the command's explanations take this failing one.
    // The correction is still good, so the phase has to stay a result: the failure shows as a
    // notice only, and no rule pane opens because there is no rule to show.
    h.engine->add(ScriptedReply::failing(CorvaneError::generationFailed(u"x"_s)));
    runTask(h.session.perform(QuickCommand::explainMistakes()));
    h.drain();
    EXPECT_TRUE(h.session.phase().isResult());
    EXPECT_EQ(h.session.notice(), u"Les explications n'ont pas pu être écrites. Réessaie dans un instant."_s);
    EXPECT_FALSE(h.session.detailIndex());
}

TEST(SessionGuards, AForcedDirectionBeatsTheQuickMenuTarget) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(sentence);
    h.reply(translationReply(u"Ich habe eine Katze."_s));
    h.reply(translationReply(u"I have a cat."_s));
    runTask(h.session.perform(QuickCommand::translate(Language::german)));
    // The first run goes from English to German, and the swap has to turn that round. The harness
    // detects English whatever the text, so a German source can come only from the forced
    // direction, and an English target shows that the German asked for in the quick menu no longer
    // applies.
    runTask(h.session.swapLanguages());
    const auto t = std::get<TranslationResult>(h.session.result()->value);
    EXPECT_EQ(t.sourceLanguage, Language::german);
    EXPECT_EQ(t.targetLanguage, Language::english);
}

TEST(SessionGuards, ANewRequestStartsWithTheDefaultToneAndStyle) {
    SessionHarness h;
    h.select(sentence);
    h.reply(translationReply(u"J'ai un chat."_s));
    h.reply(translationReply(u"Je possède un chat."_s));
    runTask(h.session.start(WritingMode::translate));
    runTask(h.session.pickTone(Tone::formal));
    // Neither rephrasing has been made yet, so the mode switch and the style change each need an
    // engine call, and the replies are queued in that order.
    h.reply(rephraseReply(u"I own a cat."_s));
    h.reply(rephraseReply(u"Cat owner."_s));
    runTask(h.session.switchMode(WritingMode::rephrase));
    runTask(h.session.pickStyle(RephraseStyle::concise));
    // Switching mode keeps the formal tone; going back to the default belongs to start. Without
    // this check, the natural tone expected below could come from an earlier reset and would prove
    // nothing about the new request.
    ASSERT_EQ(h.session.tone(), Tone::formal);

    h.reply(translationReply(u"J'ai un chat."_s));
    runTask(h.session.start(WritingMode::translate));
    EXPECT_EQ(h.session.tone(), Tone::natural);
    EXPECT_EQ(h.session.style(), RephraseStyle::professional);
    // The tone is part of the key, so a formal tone left over from the previous request would also
    // look up the wrong cached translation.
    EXPECT_EQ(h.session.cacheKey(), u"translate|natural|auto"_s);
}

TEST(SessionGuards, RetryKeepsTheOtherModesResultsAndDecidesTheChallengeAgain) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(sentence);
    h.reply(correctionReply(fixedSentence, {hasHave}));
    h.reply(translationReply(u"J'ai un chat."_s));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.challenge().isOff()); // the challenge is off in the settings
    runTask(h.session.switchMode(WritingMode::translate));
    // No reply is queued for this switch back: the correction has to come from the results already
    // held. Both modes now have one when the retry starts.
    runTask(h.session.switchMode(WritingMode::correct));

    // Changed after the first run had settled on no challenge, so a retry that reused that
    // decision would leave it off. The mistakes come with the reply itself, which lets the quiz
    // play without a second pass.
    h.settings.setChallengeMode(ChallengeMode::always);
    h.reply(correctionReply(fixedSentence, {hasHave}));
    runTask(h.session.retry());
    EXPECT_TRUE(h.session.challenge().isPlaying());
    // Taken after the retry, so that a further call can only come from the mode switch. A retry
    // that dropped the results of both modes, and not just its own, would raise this count.
    const qsizetype calls = h.engine->calls().size();
    runTask(h.session.switchMode(WritingMode::translate));
    EXPECT_EQ(h.engine->calls().size(), calls); // the translation came from the cache
    EXPECT_EQ(std::get<TranslationResult>(h.session.result()->value).translation, u"J'ai un chat."_s);
}

TEST(SessionGuards, ACaptureOvertakenByANewerRequestNeverRuns) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(sentence);
    h.selections->holdCaptures();
    auto first = h.session.start(WritingMode::correct); // eager: waits in the capture
    settle();

    h.reply(rephraseReply(u"I own a cat."_s));
    // The text is passed in, so this request needs no capture and reaches its result while
    // captures are still held.
    runTask(h.session.start(WritingMode::rephrase, sentence));
    h.selections->releaseCaptures();
    // The overtaken task is run to its end before the checks. If it went on after its capture, it
    // would change the mode back to correct or make a second engine call, and the count of 1 would
    // fail.
    runTask(std::move(first));
    h.drain();
    EXPECT_EQ(h.session.mode(), WritingMode::rephrase);
    EXPECT_EQ(std::get<RephraseResult>(h.session.result()->value).rephrased, u"I own a cat."_s);
    EXPECT_EQ(h.engine->calls().size(), 1);
}

TEST(SessionGuards, AddToReviewsRefusesACorrectionWithoutExplanations) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.correct(sentence, correctionReply(fixedSentence));
    // The correction lists no mistakes and no second reply is queued, so there is nothing to build
    // a card from. The count must stay unset, which is not the same as zero cards added, and the
    // store must stay empty.
    runTask(h.session.addToReviews());
    EXPECT_EQ(h.session.notice(), u"Les explications n'ont pas pu être écrites. Réessaie dans un instant."_s);
    EXPECT_FALSE(h.session.bookmarkedCount());
    EXPECT_TRUE(runTask(h.store->inner->cards()).isEmpty());
}

TEST(SessionGuards, AddToReviewsWaitingForExplanationsGivesUpWhenTheRunChanged) {
    SessionHarness h;
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    auto gate = std::make_shared<AsyncEvent>();
    // Holding the second reply at the gate keeps the session enriching while its correction is
    // already shown, which is the state in which addToReviews has to wait.
    h.engine->add(ScriptedReply::gated(gate, explanationsReply({hasHave})));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.isEnriching());
    auto adding = h.session.addToReviews(); // eager: waits for the explanations
    settle();

    // Another request takes the panel before the explanations arrive.
    h.reply(rephraseReply(u"I own a cat."_s));
    runTask(h.session.start(WritingMode::rephrase, sentence));
    // Opened only once the rephrasing is on screen. The waiting call then wakes up in another run,
    // and must neither store cards for the correction that was replaced nor set a count on the new
    // result.
    gate->set();
    runTask(std::move(adding));
    h.drain();
    EXPECT_TRUE(runTask(h.store->inner->cards()).isEmpty());
    EXPECT_FALSE(h.session.bookmarkedCount());
}

TEST(SessionGuards, PropertiesNotifyOnlyWhenTheirValueChanges) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    QMap<QString, int> notified;
    const auto count = [&](auto signal, const char* name) {
        // The operator[] starts a missing name at zero, so a signal that does not fire leaves no
        // entry at all. Comparing the whole map below therefore also proves that the other signals
        // stayed silent. The name is copied because it is a parameter that ends with this call,
        // while the connection lives on.
        QObject::connect(&h.session, signal, [&notified, name] { ++notified[QString::fromLatin1(name)]; });
    };
    count(&AssistSession::modeChanged, "mode");
    count(&AssistSession::toneChanged, "tone");
    count(&AssistSession::styleChanged, "style");
    count(&AssistSession::isSlowChanged, "slow");
    count(&AssistSession::noticeChanged, "notice");
    count(&AssistSession::challengeChanged, "challenge");
    count(&AssistSession::selectionChanged, "selection");
    h.correct(sentence, correctionReply(fixedSentence));
    h.correct(sentence, correctionReply(fixedSentence));
    // Correct is the first mode, the tone and style keep their defaults, nothing is slow, no notice, no
    // challenge: only the selection changes, once per request.
    EXPECT_EQ(notified, (QMap<QString, int>{{u"selection"_s, 3}}));
    EXPECT_EQ(h.phases.size(), 5); // loading and result, closed, loading and result
}

TEST(SessionGuards, RevealingAChallengeStillBeingPreparedSwitchesItOff) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.settings.setChallengeMode(ChallengeMode::always);
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    auto gate = std::make_shared<AsyncEvent>();
    // Explanations are off in the settings, yet the challenge needs them for its questions, so the
    // second pass runs all the same. The gate holds it, and the challenge stays in preparing until
    // the test has revealed it.
    h.engine->add(ScriptedReply::gated(gate, explanationsReply({hasHave})));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.challenge().isPreparing());
    h.session.revealChallenge();
    EXPECT_TRUE(h.session.challenge().isOff());
    gate->set();
    h.drain();
    EXPECT_TRUE(h.session.challenge().isOff()); // the explanations arriving later do not start it
    EXPECT_FALSE(h.session.isChallengeLocking());
}

TEST(SessionGuards, TheRepeatedModeChallengesOnlyAMistakeMadeBefore) {
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore);
        SessionHarness h;
        h.settings.setExplainsCorrections(false);
        h.settings.setChallengeMode(ChallengeMode::repeated);
        // The stored mistake has the same has → have pair and the same title as the one in the
        // reply, dated three days back. Each pass builds a new harness, so the pass without it
        // starts from an empty history.
        if (madeBefore)
            runTask(h.store->inner->append({MistakeRecord{QUuid::createUuid(), QUuid::createUuid(),
                                                          QDateTime::currentDateTimeUtc().addDays(-3),
                                                          Language::english, MistakeCategory::agreement,
                                                          u"has"_s, u"have"_s, u"Accord"_s, u"x"_s}},
                                           {}));
        h.correct(sentence, correctionReply(fixedSentence, {hasHave}));
        EXPECT_EQ(h.session.challenge().isPlaying(), madeBefore);
    }
}

TEST(SessionGuards, AUseRecordedBeforeItsExplanationsGetsThemAfterAClose) {
    SessionHarness h;
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    auto explanations = std::make_shared<AsyncEvent>();
    h.engine->add(ScriptedReply::gated(explanations, explanationsReply({hasHave})));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.isEnriching());

    h.store->saveGate = std::make_shared<AsyncEvent>();
    auto copying = h.session.copy(); // eager: waits in the save
    settle();
    h.session.dismiss(); // the second pass this use waits for is not stopped
    // The order is the point here: the use is written first, while its explanations are still
    // held, and they arrive only after the panel is closed and the copy is done. They then have to
    // reach a completion that is already stored.
    h.store->saveGate->set();
    runTask(std::move(copying));
    explanations->set();
    h.drain();
    ASSERT_EQ(h.completions().size(), 1);
    ASSERT_EQ(h.mistakes().size(), 1);
    // The mistake is stored after its completion, so the id is what ties the two together.
    EXPECT_EQ(h.mistakes()[0].completionID, h.completions()[0].id);
}

TEST(SessionGuards, ExplanationsThatArriveWhileTheUseIsSavedAreAttachedFromTheCache) {
    SessionHarness h;
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    auto explanations = std::make_shared<AsyncEvent>();
    h.engine->add(ScriptedReply::gated(explanations, explanationsReply({hasHave})));
    runTask(h.session.start(WritingMode::correct));

    h.store->saveGate = std::make_shared<AsyncEvent>();
    auto copying = h.session.copy();
    settle();
    explanations->set(); // the second pass ends while the recorder writes
    h.drain();
    // This time the explanations come first, while the save is still held. No completion is stored
    // yet, so nothing may be written for them; once the save is released, the use has to pick them
    // up itself, as no later arrival will bring them.
    EXPECT_TRUE(h.mistakes().isEmpty());
    h.store->saveGate->set();
    runTask(std::move(copying));
    h.drain();
    ASSERT_EQ(h.mistakes().size(), 1);
    EXPECT_EQ(h.mistakes()[0].wrong, u"has"_s);
}

TEST(SessionGuards, TheRulePaneFollowsTheReviewedChangeAndClosesWithoutARule) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    // Three words differ between the two texts: has, cats and goes. The filler is the same on both
    // sides, so it adds length but no change. The reply explains the first two only, which leaves
    // the third item of the review without a rule.
    const QString original = u"I has a cats and they goes home. "_s + QString(120, u'x') + u" end"_s;
    QString corrected = original;
    corrected.replace(u"I has a cats and they goes"_s, u"I have a cat and they go"_s);
    h.select(original);
    h.reply(correctionReply(corrected, {{u"has"_s, u"have"_s}, {u"cats"_s, u"cat"_s}}));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.review());
    ASSERT_EQ(h.session.review()->items.size(), 3);

    runTask(h.session.toggleDetail());
    ASSERT_EQ(h.session.detailIndex(), 0);
    h.session.moveChange(1);
    EXPECT_EQ(h.session.detailIndex(), 1);
    h.session.moveChange(1); // "goes" → "go" has no rule
    // Staying open would show the rule for cats beside the change from goes to go.
    EXPECT_FALSE(h.session.detailIndex());

    // Goes back to a change that has a rule, so that the pane is open again before the mode switch
    // has to close it.
    h.session.selectChange(0);
    runTask(h.session.toggleDetail());
    ASSERT_TRUE(h.session.detailIndex());
    h.reply(translationReply(u"J'ai un chat."_s));
    runTask(h.session.switchMode(WritingMode::translate));
    EXPECT_FALSE(h.session.detailIndex());
    EXPECT_FALSE(h.session.ruleDetail());
}

// The shortcut pressed again while our own panel is in front with a result: the host's selection is read
// and run; when nothing can be read there, the result stays on screen instead of a false "Rien à traiter".
// With the host in front, nothing selected is the usual failure.
TEST(SessionGuards, AskedAgainOverItsOwnResultTheSessionKeepsItWhenNothingIsSelectedBehind) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.correct(sentence, correctionReply(fixedSentence));
    ASSERT_EQ(shownCorrection(h.session)->corrected, fixedSentence);
    const qsizetype calls = h.engine->calls().size();

    const auto nothingSelected = [](const InMemorySelectionService::CaptureCall&) -> CapturedSelection {
        throw CorvaneError::emptySelection();
    };
    h.selections->ownWindowInFront = true;
    h.selections->onCapture = nothingSelected;
    // Comparing the number of phases also catches a loading phase that is published and then
    // undone, which a look at the final phase would miss.
    const qsizetype phases = h.phases.size();
    runTask(h.session.start(WritingMode::translate));
    ASSERT_NE(shownCorrection(h.session), nullptr);
    EXPECT_EQ(shownCorrection(h.session)->corrected, fixedSentence);
    EXPECT_EQ(h.phases.size(), phases) << "no loading, no failure in between";
    EXPECT_EQ(h.engine->calls().size(), calls);
    EXPECT_EQ(h.session.mode(), WritingMode::correct);

    // The helper calls select, which replaces the throwing hook. Our window still counts as being
    // in front, so this shows that a text found behind it is run as usual.
    h.correct(u"She go home."_s, correctionReply(u"She goes home."_s));
    EXPECT_EQ(shownCorrection(h.session)->corrected, u"She goes home."_s);

    h.selections->ownWindowInFront = false;
    // Set again because the correction just above replaced the hook. The window flag is now the
    // one thing that differs from the first case, and it turns the kept result into a failure.
    h.selections->onCapture = nothingSelected;
    runTask(h.session.start(WritingMode::correct));
    ASSERT_NE(h.session.phase().error(), nullptr);
    EXPECT_EQ(h.session.phase().error()->kind(), CorvaneError::Kind::emptySelection);
}
