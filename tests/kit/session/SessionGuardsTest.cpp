// Behaviours of the session that no other test pins down: each of these once survived a deliberate fault.
#include "SessionHarness.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

const QString sentence = u"I has a cat."_s;
const QString fixedSentence = u"I have a cat."_s;
const Mistake hasHave{u"has"_s, u"have"_s, u"Accord"_s, {u"had"_s}};

} // namespace

TEST(SessionGuards, TheExplainCommandSaysSoWhenItsExplanationsFail) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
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
    h.reply(rephraseReply(u"I own a cat."_s));
    h.reply(rephraseReply(u"Cat owner."_s));
    runTask(h.session.switchMode(WritingMode::rephrase));
    runTask(h.session.pickStyle(RephraseStyle::concise));
    ASSERT_EQ(h.session.tone(), Tone::formal);

    h.reply(translationReply(u"J'ai un chat."_s));
    runTask(h.session.start(WritingMode::translate));
    EXPECT_EQ(h.session.tone(), Tone::natural);
    EXPECT_EQ(h.session.style(), RephraseStyle::professional);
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
    runTask(h.session.switchMode(WritingMode::correct));

    h.settings.setChallengeMode(ChallengeMode::always);
    h.reply(correctionReply(fixedSentence, {hasHave}));
    runTask(h.session.retry());
    EXPECT_TRUE(h.session.challenge().isPlaying());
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
    runTask(h.session.start(WritingMode::rephrase, sentence));
    h.selections->releaseCaptures();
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
    h.engine->add(ScriptedReply::gated(gate, explanationsReply({hasHave})));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.isEnriching());
    auto adding = h.session.addToReviews(); // eager: waits for the explanations
    settle();

    // Another request takes the panel before the explanations arrive.
    h.reply(rephraseReply(u"I own a cat."_s));
    runTask(h.session.start(WritingMode::rephrase, sentence));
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
