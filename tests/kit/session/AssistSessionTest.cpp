#include "SessionHarness.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;
using Entry = TelemetryEvent::Entry;

namespace {

const QString sentence = u"I has a cat."_s;
const QString fixedSentence = u"I have a cat."_s;

const char* kind(const AssistSession::Phase& phase) {
    static const char* names[] = {"idle", "loading", "drafting", "result", "failed"};
    return names[phase.value.index()];
}

QStringList kinds(const QList<AssistSession::Phase>& phases) {
    QStringList out;
    for (const auto& phase : phases)
        out.append(QString::fromLatin1(kind(phase)));
    return out;
}

TelemetryEvent::AssistSummary used(WritingMode mode, TelemetryEvent::Use use,
                                   std::optional<qint64> changes = 1) {
    TelemetryEvent::AssistSummary s;
    s.mode = mode;
    s.use = use;
    s.language = Language::english;
    s.changes = mode == WritingMode::correct ? changes : std::nullopt;
    if (mode == WritingMode::translate)
        s.target = Language::french;
    return s;
}

// One row of the transition table: what the user does, then where the session stands.
struct Transition {
    const char* name;
    std::function<void(SessionHarness&)> act;
    const char* phase;
    int completions;
    QList<TelemetryEvent> events;
    std::function<void(SessionHarness&)> check = [](SessionHarness&) {};
};

const QList<Transition>& transitions() {
    using M = WritingMode;
    using U = TelemetryEvent::Use;
    static const QList<Transition> table{
        {"shortcut captures and corrects",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(correctionReply(fixedSentence));
             runTask(h.session.start(M::correct));
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut)},
         [](SessionHarness& h) {
             EXPECT_EQ(shownCorrection(h.session)->corrected, fixedSentence);
             EXPECT_EQ(h.selections->captureCalls(),
                       (QList{InMemorySelectionService::CaptureCall{true, true}}));
             EXPECT_EQ(kinds(h.phases), (QStringList{"loading", "result"}));
             EXPECT_FALSE(h.session.statusLabel());
         }},
        {"quick menu translates to the command's language",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(translationReply(u"Ich habe eine Katze."_s));
             runTask(h.session.perform(QuickCommand::translate(Language::german)));
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::translate, Entry::contextMenu)},
         [](SessionHarness& h) {
             const auto t = std::get<TranslationResult>(h.session.result()->value);
             EXPECT_EQ(t.targetLanguage, Language::german);
             EXPECT_EQ(h.session.cacheKey(), u"translate|natural|auto"_s);
         }},
        {"services text is adopted, never captured nor checked for exclusion",
         [](SessionHarness& h) {
             h.settings.exclude(ExcludedApp{u"org.example.editor"_s, u"Éditeur"_s});
             h.reply(rephraseReply(u"I own a cat."_s));
             runTask(h.session.start(M::rephrase, sentence));
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::rephrase, Entry::services)},
         [](SessionHarness& h) {
             EXPECT_TRUE(h.selections->captureCalls().isEmpty());
             EXPECT_EQ(h.selections->adopted(), QStringList{sentence});
         }},
        {"switching back finds the cached result without loading or model call",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(correctionReply(fixedSentence));
             h.reply(translationReply(u"J'ai un chat."_s));
             runTask(h.session.start(M::correct));
             runTask(h.session.switchMode(M::translate));
             h.phases.clear();
             runTask(h.session.switchMode(M::correct));
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistStarted(M::translate, Entry::panel),
          TelemetryEvent::assistStarted(M::correct, Entry::panel)},
         [](SessionHarness& h) {
             EXPECT_EQ(kinds(h.phases), QStringList{"result"});
             EXPECT_EQ(h.engine->calls().size(), 2);
         }},
        {"drafts are published while the model writes",
         [](SessionHarness& h) {
             h.select(sentence);
             h.engine->add(
                 ScriptedReply::streamed({u"{\"corrected\": \"I ha"_s, u"{\"corrected\": \"I have a"_s},
                                         correctionReply(fixedSentence)));
             runTask(h.session.start(M::correct));
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut)},
         [](SessionHarness& h) {
             EXPECT_EQ(kinds(h.phases), (QStringList{"loading", "drafting", "drafting", "result"}));
             EXPECT_EQ(h.phases[2].draft()->result().outputText(),
                       u"I have"_s); // a word still being written waits
         }},
        {"a clean correction closes after 2.0 s, recorded as confirmed",
         [](SessionHarness& h) {
             h.select(fixedSentence);
             h.reply(correctionReply(fixedSentence));
             runTask(h.session.start(M::correct));
             h.timer->advance(1.9);
             h.drain();
             EXPECT_TRUE(h.session.phase().isResult());
             h.timer->advance(0.1);
             h.drain();
         },
         "idle",
         1,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistUsed(used(M::correct, U::confirmed, 0))}},
        {"a failing first pass fails the run",
         [](SessionHarness& h) {
             h.select(sentence);
             h.engine->add(ScriptedReply::failing(CorvaneError::modelLoadFailed(u"no weights"_s)));
             runTask(h.session.start(M::correct));
         },
         "failed",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistFailed(M::correct, TelemetryEvent::FailureReason::modelLoadFailed)},
         [](SessionHarness& h) {
             EXPECT_EQ(*h.session.phase().error(), CorvaneError::modelLoadFailed(u"no weights"_s));
             EXPECT_TRUE(h.session.selection()); // kept for a retry
             EXPECT_FALSE(h.session.statusLabel());
         }},
        {"a capture that throws fails the run without a selection",
         [](SessionHarness& h) { runTask(h.session.start(M::correct)); },
         "failed",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistFailed(M::correct, TelemetryEvent::FailureReason::emptySelection)},
         [](SessionHarness& h) { EXPECT_FALSE(h.session.selection()); }},
        {"an excluded application fails with its name",
         [](SessionHarness& h) {
             h.settings.exclude(ExcludedApp{u"ORG.EXAMPLE.EDITOR"_s, u"Éditeur"_s});
             h.select(sentence);
             runTask(h.session.start(M::correct));
         },
         "failed",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistFailed(M::correct, TelemetryEvent::FailureReason::excludedApp)},
         [](SessionHarness& h) {
             EXPECT_EQ(*h.session.phase().error(), CorvaneError::excludedApp(u"Éditeur"_s));
             EXPECT_FALSE(h.session.selection());
             EXPECT_TRUE(h.engine->calls().isEmpty());
         }},
        {"retry runs the same selection again and records no event",
         [](SessionHarness& h) {
             h.select(sentence);
             h.engine->add(ScriptedReply::failing(CorvaneError::generationFailed(u"x"_s)));
             h.reply(correctionReply(fixedSentence));
             runTask(h.session.start(M::correct));
             runTask(h.session.retry());
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistFailed(M::correct, TelemetryEvent::FailureReason::generationFailed)}},
        {"a tone runs the translation again with that tone",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(translationReply(u"J'ai un chat."_s));
             h.reply(translationReply(u"Je possède un chat."_s));
             runTask(h.session.start(M::translate));
             runTask(h.session.pickTone(Tone::natural));        // the current tone: nothing
             runTask(h.session.pickStyle(RephraseStyle::warm)); // not in rephrase mode: nothing
             runTask(h.session.pickTone(Tone::formal));
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::translate, Entry::shortcut)},
         [](SessionHarness& h) {
             EXPECT_EQ(std::get<TranslationResult>(h.session.result()->value).tone, Tone::formal);
             EXPECT_EQ(h.engine->calls().size(), 2);
         }},
        {"a style runs the rephrasing again with that style",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(rephraseReply(u"I own a cat."_s));
             h.reply(rephraseReply(u"Cat owner here."_s));
             runTask(h.session.start(M::rephrase));
             runTask(h.session.pickStyle(RephraseStyle::concise));
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::rephrase, Entry::shortcut)},
         [](SessionHarness& h) {
             EXPECT_EQ(std::get<RephraseResult>(h.session.result()->value).rephrased, u"Cat owner here."_s);
             EXPECT_EQ(h.session.cacheKey(), u"rephrase|concise"_s);
         }},
        {"swapping languages forces the reverse direction",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(translationReply(u"J'ai un chat."_s));
             h.reply(translationReply(u"I have a cat."_s));
             runTask(h.session.start(M::translate));
             runTask(h.session.swapLanguages());
         },
         "result",
         0,
         {TelemetryEvent::assistStarted(M::translate, Entry::shortcut)},
         [](SessionHarness& h) {
             EXPECT_EQ(h.session.cacheKey(), u"translate|natural|fr>en"_s);
             const auto t = std::get<TranslationResult>(h.session.result()->value);
             EXPECT_EQ(t.sourceLanguage, Language::french);
             EXPECT_EQ(t.targetLanguage, Language::english);
         }},
        {"accept replaces the text, records it and closes",
         [](SessionHarness& h) {
             const auto selection = h.select(sentence);
             h.reply(correctionReply(fixedSentence));
             runTask(h.session.start(M::correct));
             runTask(h.session.accept());
             EXPECT_EQ(h.selections->replacements(),
                       (QList{InMemorySelectionService::Replacement{selection, fixedSentence}}));
         },
         "idle",
         1,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistUsed(used(M::correct, U::replaced))},
         [](SessionHarness& h) {
             EXPECT_EQ(h.session.rewardSerial(), 1);
             EXPECT_EQ(h.session.reward()->xp, 10);
         }},
        {"accept on a read-only text copies it and stays open",
         [](SessionHarness& h) {
             h.select(sentence, /*editable*/ false);
             h.reply(correctionReply(fixedSentence));
             runTask(h.session.start(M::correct));
             runTask(h.session.accept());
         },
         "result",
         1,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistUsed(used(M::correct, U::copied))},
         [](SessionHarness& h) {
             EXPECT_TRUE(h.selections->replacements().isEmpty());
             EXPECT_EQ(h.selections->copies(), QStringList{fixedSentence});
             EXPECT_EQ(h.session.banner(), AssistSession::Banner::readOnly);
         }},
        {"copy twice records one use",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(correctionReply(fixedSentence));
             runTask(h.session.start(M::correct));
             runTask(h.session.copy());
             runTask(h.session.copy());
         },
         "result",
         1,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut),
          TelemetryEvent::assistUsed(used(M::correct, U::copied))},
         [](SessionHarness& h) {
             EXPECT_EQ(h.selections->copies(), (QStringList{fixedSentence, fixedSentence}));
         }},
        {"dismiss closes and forgets the selection",
         [](SessionHarness& h) {
             h.select(sentence);
             h.reply(correctionReply(fixedSentence));
             runTask(h.session.start(M::correct));
             h.session.dismiss();
         },
         "idle",
         0,
         {TelemetryEvent::assistStarted(M::correct, Entry::shortcut)},
         [](SessionHarness& h) {
             EXPECT_FALSE(h.session.selection());
             EXPECT_FALSE(h.session.isActive());
         }},
    };
    return table;
}

class SessionTransitions : public ::testing::TestWithParam<qsizetype> {};

} // namespace

TEST_P(SessionTransitions, PhasePublishedStateUseAndTelemetry) {
    const Transition& t = transitions()[GetParam()];
    SCOPED_TRACE(t.name);
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    t.act(h);
    h.drain();
    EXPECT_STREQ(kind(h.session.phase()), t.phase);
    EXPECT_EQ(h.completions().size(), t.completions);
    EXPECT_EQ(h.events(), t.events);
    t.check(h);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionTransitions, ::testing::Range<qsizetype>(0, transitions().size()),
                         [](const auto& info) {
                             QString name = QString::fromLatin1(transitions()[info.param].name);
                             for (QChar& c : name)
                                 if (!c.isLetterOrNumber())
                                     c = u'_';
                             return name.toStdString();
                         });

TEST(AssistSession, SlowMarkAfterFourSeconds) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(sentence);
    auto gate = std::make_shared<AsyncEvent>();
    h.engine->add(ScriptedReply::gated(gate, correctionReply(fixedSentence)));
    auto running = h.session.start(WritingMode::correct);
    settle();
    EXPECT_EQ(h.session.statusLabel(), u"Je relis ta phrase…"_s);
    h.timer->advance(3.9);
    EXPECT_FALSE(h.session.isSlow());
    h.timer->advance(0.1);
    EXPECT_TRUE(h.session.isSlow());
    EXPECT_EQ(h.session.statusLabel(), u"Encore un instant…"_s);
    gate->set();
    runTask(std::move(running));
    EXPECT_TRUE(h.session.phase().isResult());
    EXPECT_FALSE(h.session.isSlow());
}

TEST(AssistSession, ASupersededRunNeverPublishes) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(u"First text to fix."_s);
    auto gate = std::make_shared<AsyncEvent>();
    // The assistant answers the first request even though it was stopped.
    ScriptedReply late = ScriptedReply::gated(gate, correctionReply(u"First text fixed."_s));
    late.partials = {u"{\"corrected\": \"First text fi"_s};
    late.finishesDespiteStop = true;
    h.engine->add(late);
    auto first = h.session.start(WritingMode::correct);
    settle();
    ASSERT_TRUE(h.session.phase().isDrafting());

    h.correct(sentence, correctionReply(fixedSentence));
    EXPECT_EQ(shownCorrection(h.session)->corrected, fixedSentence);
    const qsizetype published = h.phases.size();

    gate->set();
    runTask(std::move(first));
    h.drain();
    EXPECT_EQ(h.phases.size(), published); // nothing of the first request after the second began
    EXPECT_EQ(shownCorrection(h.session)->corrected, fixedSentence);
    EXPECT_EQ(h.eventNames(), (QStringList{u"assist_started"_s, u"assist_started"_s}));
}

TEST(AssistSession, ClosingWhileTheSecondPassRunsPublishesNothingMore) {
    SessionHarness h;
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    auto gate = std::make_shared<AsyncEvent>();
    h.engine->add(ScriptedReply::gated(gate, explanationsReply({{u"has"_s, u"have"_s}})));
    runTask(h.session.start(WritingMode::correct));
    EXPECT_TRUE(h.session.isEnriching());
    EXPECT_EQ(h.session.statusLabel(), u"J'explique les règles…"_s);

    h.session.dismiss();
    const qsizetype published = h.phases.size();
    gate->set();
    h.drain();
    EXPECT_TRUE(h.session.phase().isIdle());
    EXPECT_EQ(h.phases.size(), published);
    EXPECT_FALSE(h.session.isEnriching());
    EXPECT_TRUE(h.engine->log().contains(u"stop "_s + h.engine->calls().last().request.user) ||
                h.engine->log().last().startsWith(u"stop"_s));
}

TEST(AssistSession, SecondPassExplanationsReachTheResultAndALaterRecord) {
    SessionHarness h;
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    auto gate = std::make_shared<AsyncEvent>();
    h.engine->add(ScriptedReply::gated(gate, explanationsReply({{u"has"_s, u"have"_s, u"Accord"_s}})));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(shownCorrection(h.session)->explanations.isEmpty());

    // Used before its explanations arrive, then closed: they still reach the recorded use.
    runTask(h.session.copy());
    EXPECT_EQ(h.completions().size(), 1);
    EXPECT_TRUE(h.mistakes().isEmpty());
    h.session.dismiss();
    gate->set();
    h.drain();
    ASSERT_EQ(h.mistakes().size(), 1);
    EXPECT_EQ(h.mistakes()[0].completionID, h.completions()[0].id);
    EXPECT_EQ(h.mistakes()[0].title, u"Accord"_s);
}

TEST(AssistSession, ExplanationsMergeIntoTheShownCorrectionAndTheCache) {
    SessionHarness h;
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    h.reply(explanationsReply({{u"has"_s, u"have"_s, u"Accord"_s}}));
    h.reply(translationReply(u"J'ai un chat."_s));
    h.settings.setExplainsCorrections(true);
    runTask(h.session.start(WritingMode::correct));
    h.drain();
    ASSERT_EQ(shownCorrection(h.session)->explanations.size(), 1);
    EXPECT_FALSE(h.session.isEnriching());
    EXPECT_EQ(h.session.ruleStatuses().size(), 1);
    // A translation's notes pass fails (no reply): the translation stays as it is; coming back finds the
    // explained correction in the cache, without a new pass.
    runTask(h.session.switchMode(WritingMode::translate));
    h.drain();
    runTask(h.session.switchMode(WritingMode::correct));
    h.drain();
    EXPECT_EQ(shownCorrection(h.session)->explanations.size(), 1);
    EXPECT_EQ(h.engine->calls().size(), 4);
}

// A recording in flight belongs to its request: a use of the same mode in the next request is recorded on
// its own, never reported as saved by the old one.
TEST(AssistSession, RecordingInFlightIsKeyedByRequestAndMode) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.store->saveGate = std::make_shared<AsyncEvent>();
    h.correct(sentence, correctionReply(fixedSentence));
    auto firstCopy = h.session.copy();
    settle();
    h.session.dismiss();

    h.correct(u"She go home."_s, correctionReply(u"She goes home."_s));
    auto secondCopy = h.session.copy();
    settle();
    EXPECT_EQ(h.store->saves, 2); // the second use did not wait for the first one's outcome

    h.store->saveGate->set();
    runTask(std::move(firstCopy));
    runTask(std::move(secondCopy));
    h.drain();
    EXPECT_EQ(h.completions().size(), 2);
    EXPECT_EQ(h.session.rewardSerial(), 2);
    EXPECT_EQ(h.eventNames().count(u"assist_used"_s), 2);
}

TEST(AssistSession, SameModeUsesWaitForTheRecordingInProgress) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.store->saveGate = std::make_shared<AsyncEvent>();
    h.correct(sentence, correctionReply(fixedSentence));
    auto first = h.session.copy();
    auto second = h.session.copy();
    settle();
    EXPECT_EQ(h.store->saves, 1);
    h.store->saveGate->set();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(h.completions().size(), 1);
    EXPECT_EQ(h.session.rewardSerial(), 1);
}

TEST(AssistSession, FailedRecordingShowsTheNoticeAndTriesAgainNextTime) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.store->saveError = CorvaneError::storageFailed(u"disk full"_s);
    h.correct(sentence, correctionReply(fixedSentence));
    runTask(h.session.accept());
    // Replaced but not recorded: the panel stays, and the next accept copies instead of writing twice.
    EXPECT_TRUE(h.session.phase().isResult());
    EXPECT_EQ(h.session.notice(), u"Ta progression n'a pas pu être enregistrée."_s);
    EXPECT_TRUE(h.session.hasReplaced());
    EXPECT_FALSE(h.session.reward());
    h.store->saveError.reset();
    runTask(h.session.accept());
    EXPECT_EQ(h.selections->replacements().size(), 1);
    EXPECT_EQ(h.selections->copies(), QStringList{fixedSentence});
    EXPECT_EQ(h.completions().size(), 1);
    EXPECT_FALSE(h.session.notice());
}

// A write-back that never answers cannot hold the session: past the limit the text is copied.
TEST(AssistSession, HangingReplacementFallsBackToCopyAfterItsLimit) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.selections->replaceGate = std::make_shared<AsyncEvent>();
    h.correct(sentence, correctionReply(fixedSentence));
    auto accepting = h.session.accept();
    settle();
    h.timer->advance(AssistSession::replaceTimeout - 0.1);
    settle();
    EXPECT_TRUE(h.selections->copies().isEmpty());
    runTask(h.session.start(WritingMode::rephrase)); // no new request while the write is pending
    EXPECT_EQ(h.eventNames(), QStringList{u"assist_started"_s});

    h.timer->advance(0.1);
    runTask(std::move(accepting));
    EXPECT_EQ(h.selections->copies(), QStringList{fixedSentence});
    EXPECT_EQ(h.session.notice(),
              u"Impossible de remplacer le texte ici. La version corrigée a été copiée."_s);
    EXPECT_TRUE(h.session.phase().isResult());
    EXPECT_EQ(h.events().last(),
              TelemetryEvent::assistUsed(used(WritingMode::correct, TelemetryEvent::Use::copied)));
    // The write that answers late never reaches the document.
    h.selections->replaceGate->set();
    settle();
    EXPECT_TRUE(h.selections->replacements().isEmpty());
    EXPECT_EQ(h.selections->abandoned().size(), 1);
    h.session.dismiss(); // no longer applying
    EXPECT_TRUE(h.session.phase().isIdle());
}

TEST(AssistSession, RefusedReplacementCopiesAndKeepsThePanel) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.selections->replaceError = CorvaneError::replacementFailed();
    h.correct(sentence, correctionReply(fixedSentence));
    runTask(h.session.accept());
    EXPECT_EQ(h.selections->copies(), QStringList{fixedSentence});
    EXPECT_EQ(h.session.notice(),
              u"Impossible de remplacer le texte ici. La version corrigée a été copiée."_s);
    h.selections->replaceError.reset();
    runTask(h.session.accept()); // tries the replacement again
    EXPECT_EQ(h.selections->replacements().size(), 2);
    EXPECT_TRUE(h.session.phase().isIdle());
    EXPECT_EQ(h.completions().size(), 1);
}

TEST(AssistSession, ReplacementSceneIsMeasuredAroundTheWrite) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.selections->framesAnswer = QList<std::optional<QRectF>>{QRectF(10, 10, 20, 10)};
    h.correct(sentence, correctionReply(fixedSentence));
    runTask(h.session.accept());
    ASSERT_TRUE(h.session.replacementScene());
    EXPECT_EQ(h.session.replacementSerial(), 1);
    EXPECT_EQ(h.session.replacementScene()->ghosts.size(), 1);
    EXPECT_EQ(h.selections->framesCalls().size(), 2);

    // Reduced animation: no measuring, no scene.
    SessionHarness reduced;
    reduced.settings.setExplainsCorrections(false);
    reduced.settings.setAnimationLevel(AnimationLevel::reduced);
    reduced.correct(sentence, correctionReply(fixedSentence));
    runTask(reduced.session.accept());
    EXPECT_FALSE(reduced.session.replacementScene());
    EXPECT_TRUE(reduced.selections->framesCalls().isEmpty());
}

// Rule statuses that arrive for a run the user has left are not stored over the shown result.
TEST(AssistSession, StatusesOfASupersededRunAreDropped) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.select(sentence);
    h.reply(correctionReply(fixedSentence, {{u"has"_s, u"have"_s}}));
    h.reply(translationReply(u"J'ai un chat."_s));
    auto readGate = std::make_shared<AsyncEvent>();
    h.store->readGate = readGate;
    auto correcting = h.session.start(WritingMode::correct);
    settle();
    ASSERT_FALSE(h.session.phase().isResult());
    runTask(h.session.switchMode(WritingMode::translate));
    ASSERT_TRUE(h.session.phase().isResult());
    readGate->set();
    runTask(std::move(correcting));
    h.drain();
    EXPECT_TRUE(h.session.ruleStatuses().isEmpty());
    EXPECT_TRUE(std::holds_alternative<TranslationResult>(h.session.result()->value));
}

TEST(AssistSession, PerChangeReviewAcceptsOneChangePerReturn) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    const QString original = u"I has a cats and they goes home. "_s + QString(120, u'x') + u" end"_s;
    QString corrected = original;
    corrected.replace(u"I has a cats and they goes"_s, u"I have a cat and they go"_s);
    const auto selection = h.select(original);
    h.reply(correctionReply(corrected));
    runTask(h.session.start(WritingMode::correct));
    ASSERT_TRUE(h.session.review());
    ASSERT_EQ(h.session.review()->items.size(), 3);
    EXPECT_EQ(h.session.challenge(), AssistSession::Challenge::off());

    EXPECT_EQ(h.session.pendingXP(), 5) << "nothing accepted yet";
    runTask(h.session.accept()); // first change accepted
    EXPECT_EQ(h.session.pendingXP(), 5 + 5);
    h.session.ignoreChange(); // second ignored
    EXPECT_EQ(h.session.pendingXP(), 5 + 5);
    runTask(h.session.accept()); // third accepted
    EXPECT_TRUE(h.selections->replacements().isEmpty());
    EXPECT_EQ(h.session.pendingXP(), 5 + 5 * 2);
    runTask(h.session.accept()); // nothing pending: replace with the accepted changes only
    QString expected = original;
    expected.replace(u"I has a cats and they goes"_s, u"I have a cats and they go"_s);
    EXPECT_EQ(h.selections->replacements(),
              (QList{InMemorySelectionService::Replacement{selection, expected}}));
    ASSERT_EQ(h.completions().size(), 1);
    EXPECT_EQ(h.completions()[0].output, expected);
    EXPECT_TRUE(h.session.phase().isIdle());
}

TEST(AssistSession, ReviewWithEveryChangeIgnoredClosesWithoutWriting) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    const QString original = u"I has a cat. "_s + QString(140, u'x');
    h.correct(original, correctionReply(QString(original).replace(u"has"_s, u"have"_s)));
    h.session.ignoreChange();
    runTask(h.session.copy()); // copied, but not recorded
    runTask(h.session.accept());
    EXPECT_TRUE(h.session.phase().isIdle());
    EXPECT_TRUE(h.selections->replacements().isEmpty());
    EXPECT_EQ(h.selections->copies(), QStringList{original});
    EXPECT_TRUE(h.completions().isEmpty());
}

TEST(AssistSession, ChallengeLocksTheResultUntilWonAndDoublesThePoints) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.settings.setChallengeMode(ChallengeMode::always);
    h.correct(sentence, correctionReply(fixedSentence, {{u"has"_s, u"have"_s, u"Accord"_s, {u"had"_s}}}));
    ASSERT_TRUE(h.session.challenge().isPlaying());
    EXPECT_TRUE(h.session.isChallengeLocking());
    runTask(h.session.accept());
    runTask(h.session.copy());
    EXPECT_TRUE(h.selections->copies().isEmpty());

    const ChallengeQuiz quiz = *h.session.challenge().quiz();
    EXPECT_EQ(quiz.questions[0].wrong, u"has"_s);
    h.session.pickChallengeOption(quiz.questions[0].answerIndex);
    ASSERT_TRUE(h.session.challenge().isFinished());
    EXPECT_EQ(h.session.pendingXP(), 20);
    runTask(h.session.accept());
    EXPECT_EQ(h.completions()[0].xp, 20);
    EXPECT_TRUE(h.completions()[0].challenge);
}

TEST(AssistSession, ChallengeIsDecidedOncePerSelectionAndNeverForQuickCommands) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.settings.setChallengeMode(ChallengeMode::always);
    h.select(sentence);
    h.reply(correctionReply(fixedSentence, {{u"has"_s, u"have"_s}}));
    runTask(h.session.perform(QuickCommand::explainMistakes()));
    EXPECT_TRUE(h.session.challenge().isOff());
    EXPECT_EQ(h.session.detailIndex(), 0); // the explain command opens the first rule

    // Preparing without explanations and without a second pass: switched off when shown.
    SessionHarness bare;
    bare.settings.setChallengeMode(ChallengeMode::always);
    bare.settings.setExplainsCorrections(false);
    bare.select(sentence);
    bare.reply(correctionReply(fixedSentence));
    bare.engine->add(ScriptedReply::failing(CorvaneError::generationFailed(u"x"_s)));
    runTask(bare.session.start(WritingMode::correct));
    // The preparing challenge asks for a second pass even with explanations off; it failed: off.
    bare.drain();
    EXPECT_TRUE(bare.session.challenge().isOff());
    EXPECT_EQ(bare.engine->calls().size(), 2);
}

TEST(AssistSession, BookmarkIntentAddsTheCardsOnceShown) {
    SessionHarness h;
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    h.reply(explanationsReply({{u"has"_s, u"have"_s, u"Accord"_s, {u"had"_s}}}));
    runTask(h.session.perform(QuickCommand::addToReviews()));
    h.drain();
    ASSERT_TRUE(h.session.bookmarkedCount());
    EXPECT_EQ(*h.session.bookmarkedCount(), runTask(h.store->inner->cards()).size());
    runTask(h.session.addToReviews()); // once per result
    EXPECT_EQ(*h.session.bookmarkedCount(), runTask(h.store->inner->cards()).size());
}

TEST(AssistSession, RulePaneOpensMovesAroundAndCloses) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    h.correct(u"I has a cats and he go."_s,
              correctionReply(u"I have a cat and he goes."_s,
                              {{u"has"_s, u"have"_s}, {u"cats"_s, u"cat"_s}, {u"go"_s, u"goes"_s}}));
    ASSERT_EQ(h.session.ruleStatuses().size(), 3);
    runTask(h.session.toggleDetail());
    EXPECT_EQ(h.session.detailIndex(), 0);
    EXPECT_TRUE(h.session.ruleDetail());
    runTask(h.session.moveDetail(-1));
    EXPECT_EQ(h.session.detailIndex(), 2);
    runTask(h.session.moveDetail(1));
    EXPECT_EQ(h.session.detailIndex(), 0);
    runTask(h.session.toggleDetail());
    EXPECT_FALSE(h.session.detailIndex());
    EXPECT_FALSE(h.session.ruleDetail());

    // A history that cannot be read marks the rule shown as unavailable.
    h.store->readError = CorvaneError::storageFailed(u"locked"_s);
    runTask(h.session.openDetail(1));
    EXPECT_EQ(h.session.detailIndex(), 1);
    EXPECT_TRUE(h.session.isRuleDetailUnavailable());
}

TEST(AssistSession, ChangesOfOneTurnReachViewsAsOneChangeSignal) {
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    int changes = 0;
    QObject::connect(&h.session, &AssistSession::changed, [&] { ++changes; });
    h.select(sentence);
    h.reply(correctionReply(fixedSentence));
    runTask(h.session.start(WritingMode::correct));
    settle();
    ASSERT_TRUE(h.session.phase().isResult());
    const int afterRun = changes;
    EXPECT_GE(afterRun, 1);
    // Several properties change in one synchronous step (phase, selection, challenge...): one signal.
    h.session.dismiss();
    EXPECT_EQ(changes, afterRun) << "the signal waits for the event loop";
    settle();
    EXPECT_EQ(changes, afterRun + 1);
    // Const access to the derived values a view reads.
    const AssistSession& view = h.session;
    EXPECT_FALSE(view.pendingXP());
    EXPECT_FALSE(view.recordable());
}

// The format is counted once per captured selection, in user-perceived characters of the trimmed text; each
// new capture and each close must bring it up to date.
TEST(AssistSession, FormatFollowsEachSelectionAndTheClose) {
    struct Case {
        QString text;
        PanelFormat format;
    };
    QString decomposed; // 140 characters of two UTF-16 units each
    for (int i = 0; i < 140; ++i)
        decomposed += u"e\u0301"_s;
    const Case cases[] = {
        {sentence, PanelFormat::sentence},
        {QString(600, u'a') + u" end."_s, PanelFormat::long_},
        {decomposed, PanelFormat::sentence},
        {u"\n   "_s + QString(138, u'b') + u"   \n"_s, PanelFormat::sentence},
        {QString(140, u'c'), PanelFormat::sentence},
        {QString(141, u'c'), PanelFormat::paragraph},
    };
    SessionHarness h;
    h.settings.setExplainsCorrections(false);
    for (const Case& c : cases) {
        h.correct(c.text, correctionReply(c.text + u" x"_s));
        EXPECT_EQ(h.session.format(), c.format) << c.text.size();
    }
    h.session.dismiss();
    EXPECT_EQ(h.session.format(), PanelFormat::sentence);
}
