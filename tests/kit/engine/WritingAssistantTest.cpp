/*
 * Runs WritingAssistant from end to end against an engine with scripted replies and a detector
 * with a fixed answer. A call first validates the text, then detects the language where none is
 * given, builds a request with PromptBuilder and parses the reply, publishing drafts on the way if
 * a callback was passed. Tests queue replies before the call that uses them, in the order of the
 * calls, then inspect the result, the recorded engine calls and the detector's counters. The
 * fixture is new for each test, so queued replies and recorded calls don't carry over.
 */
#include "kit/engine/WritingAssistant.h"

#include "kit/app/CorvaneError.h"
#include "kit/engine/PromptBuilder.h"
#include "kit/engine/ScriptedEngine.h"
#include "support/Printers.h"
#include "support/RunTask.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Gives one answer whatever the text, and records how often and on which thread it was asked.
class FixedDetector : public LanguageDetecting {
public:
    explicit FixedDetector(std::optional<Language> answer) : m_answer(answer) {}
    std::optional<Language> detect(QStringView) const override {
        ++calls;
        thread = QThread::currentThread();
        return m_answer;
    }
    // These are mutable because detect is const, and atomic because detection runs on another
    // thread than the test that reads them.
    mutable std::atomic<int> calls = 0;
    mutable std::atomic<QThread*> thread = nullptr;

private:
    std::optional<Language> m_answer;
};

class WritingAssistantTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    std::shared_ptr<FixedDetector> detector = std::make_shared<FixedDetector>(Language::english);
    AssistContext french{Language::french, EnglishVariant::uk, CEFRLevel::b1, DetailLevel::balanced, true};

    WritingAssistant assistant() { return WritingAssistant(engine, detector); }
    // Puts a new detector in place, with its count at zero. Call it before assistant(), which
    // passes on the detector current at that moment.
    void detects(std::optional<Language> language) { detector = std::make_shared<FixedDetector>(language); }
};

// Returns the kind of the CorvaneError that run throws. If nothing is thrown, the test is marked
// as failed and the kind returned is only there to have a value. Exceptions of other types, such
// as Cancelled, pass through.
CorvaneError::Kind errorKind(auto&& run) {
    try {
        run();
    } catch (const CorvaneError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no CorvaneError";
    return CorvaneError::Kind::generationFailed;
}

} // namespace

TEST_F(WritingAssistantTest, ValidatesBeforeDetectingOrCallingTheEngine) {
    // The limit is inclusive: 4000 characters are accepted. The reply is as long as the text, so
    // it isn't taken for one cut short.
    engine->add(ScriptedReply::withText(QString(4000, u'b')));
    auto a = assistant();
    EXPECT_EQ(runTask(a.correct(QString(4000, u'a'), french, {})).corrected, QString(4000, u'b'));

    struct Case {
        QString text;
        CorvaneError::Kind kind;
    };
    // The length is measured before trimming: a space, 3999 letters and a space make 4001 and are
    // refused, though the letters alone would fit. A no-break space counts as whitespace, so the
    // third text is empty.
    const Case cases[] = {
        {QString(4001, u'a'), CorvaneError::Kind::selectionTooLong},
        {QStringLiteral(" ") + QString(3999, u'a') + QStringLiteral(" "),
         CorvaneError::Kind::selectionTooLong},
        {QStringLiteral(" \n\t\u00a0\n"), CorvaneError::Kind::emptySelection},
        {QString(), CorvaneError::Kind::emptySelection},
    };
    // The valid call above has already used the detector, so the check after the loop compares
    // with this number and not with zero.
    const int detections = detector->calls;
    for (const auto& c : cases) {
        EXPECT_EQ(errorKind([&] { runTask(a.correct(c.text, french, {})); }), c.kind);
        EXPECT_EQ(errorKind([&] {
                      runTask(
                          a.translate(c.text, std::nullopt, Language::english, Tone::natural, french, {}));
                  }),
                  c.kind);
        EXPECT_EQ(errorKind([&] { runTask(a.rephrase(c.text, RephraseStyle::warm, french, {})); }), c.kind);
    }
    EXPECT_EQ(detector->calls, detections);
    // The one call is the valid correction; none of the refused texts reached the engine.
    EXPECT_EQ(engine->calls().size(), 1);
    // The loop has already shown that 4001 characters throw, so this only reads the limit that the
    // error carries.
    try {
        runTask(a.correct(QString(4001, u'a'), french, {}));
    } catch (const CorvaneError& error) {
        EXPECT_EQ(error.limit(), 4000);
    }
}

TEST_F(WritingAssistantTest, InconclusiveDetectionLetsTheModelFindTheLanguage) {
    detects(std::nullopt);
    // Replies are used up in order: the first names no language, the second names German by its
    // code, and the third belongs to the rephrasing.
    engine->add(ScriptedReply::withText(R"({"corrected": "Ich habe"})"));
    engine->add(ScriptedReply::withText(R"({"corrected": "Ich habe", "language": "de"})"));
    engine->add(ScriptedReply::withText(R"({"rephrased": "Ich hab"})"));
    auto a = assistant();
    const auto plain = runTask(a.correct("Ich hab", french, {}));
    // Neither the detector nor the reply names a language, so the native one stands in.
    EXPECT_EQ(plain.language, Language::french);
    EXPECT_TRUE(engine->calls()[0].request.system.contains("Detect the language of the text"));
    EXPECT_EQ(runTask(a.correct("Ich hab", french, {})).language, Language::german);
    const auto rephrased = runTask(a.rephrase("Ich habe", RephraseStyle::concise, french, {}));
    EXPECT_EQ(rephrased.language, Language::french);
    EXPECT_EQ(rephrased.style, RephraseStyle::concise);
    EXPECT_TRUE(engine->calls()[2].request.system.contains("Detect the language of the text"));
}

TEST_F(WritingAssistantTest, TranslationResolvesSourceAndTarget) {
    struct Case {
        std::optional<Language> from, detected;
        Language to, native, source, target;
    };
    // The source is the given language, else the detected one, else the native one. The target is
    // the requested language unless it equals the source; then it is the native one, and if that
    // is the source too, English, or French when the source is English. In the first row French is
    // detected, requested and native, so the target becomes English. In the fifth nothing is
    // detected, so the source is the native Italian and Spanish stays the target.
    const Case cases[] = {
        {std::nullopt, Language::french, Language::french, Language::french, Language::french,
         Language::english},
        {std::nullopt, Language::french, Language::french, Language::english, Language::french,
         Language::english},
        {std::nullopt, Language::english, Language::english, Language::english, Language::english,
         Language::french},
        {std::nullopt, Language::german, Language::german, Language::italian, Language::german,
         Language::italian},
        {std::nullopt, std::nullopt, Language::spanish, Language::italian, Language::italian,
         Language::spanish},
        {Language::spanish, Language::german, Language::english, Language::french, Language::spanish,
         Language::english},
    };
    for (const auto& c : cases) {
        // A fresh detector for each row is what makes the count below 0 or 1.
        detects(c.detected);
        engine->add(ScriptedReply::withText(R"({"translation": "t"})"));
        AssistContext context = french;
        context.nativeLanguage = c.native;
        const auto result =
            runTask(assistant().translate("Some text", c.from, c.to, Tone::formal, context, {}));
        EXPECT_EQ(result.sourceLanguage, c.source);
        EXPECT_EQ(result.targetLanguage, c.target);
        EXPECT_EQ(engine->calls().last().request,
                  PromptBuilder::translation("Some text", c.source, c.target, Tone::formal, context));
        // A language given by the caller makes detection unnecessary, so the detector isn't asked.
        EXPECT_EQ(detector->calls, c.from ? 0 : 1);
    }
}

TEST_F(WritingAssistantTest, DraftsArePublishedOnceEachAsTheReplyStreams) {
    engine->add(
        ScriptedReply::streamed({"<think>", "<think>hm</think>{\"corrected\": \"I",
                                 "{\"corrected\": \"I have ", "{\"corrected\": \"I have a",
                                 "{\"corrected\": \"I have a cat", "{\"corrected\": \"I have a cat.\"}"},
                                "{\"corrected\": \"I have a cat.\"}"));
    QList<CorrectionResult> drafts;
    // The coroutine reaches drafts through the closure, so the callback has to outlive the tasks
    // it returns. It does here, because runTask finishes while collect is still in scope.
    DraftCallback<CorrectionResult> collect = [&drafts](CorrectionResult draft) -> QCoro::Task<> {
        drafts.append(draft);
        co_return;
    };
    const auto result = runTask(assistant().correct("I has a cat.", french, {}, collect));
    QStringList texts;
    for (const auto& d : drafts) {
        texts.append(d.corrected);
        // A draft carries the text and the language but no comparison with the original: the diff
        // is empty and the score stays at 100. Only the final result has a diff.
        EXPECT_TRUE(d.diff.isEmpty());
        EXPECT_EQ(d.scoreBefore, 100);
        EXPECT_EQ(d.language, Language::english);
    }
    EXPECT_EQ(texts, (QStringList{"I have", "I have a", "I have a cat."}));
    EXPECT_EQ(result.corrected, QStringLiteral("I have a cat."));
    EXPECT_FALSE(result.diff.isEmpty());

    // The same stream to nobody: no partial callback reaches the engine, and the result is the same.
    engine->add(ScriptedReply::streamed({"{\"corrected\": \"I have "}, "{\"corrected\": \"I have a cat.\"}"));
    EXPECT_EQ(runTask(assistant().correct("I has a cat.", french, {})), result);
    EXPECT_FALSE(engine->calls().last().hadPartialCallback);

    // Translations and rephrasings stream the same way.
    engine->add(
        ScriptedReply::streamed({"{\"translation\": \"Bonjour tout", "{\"translation\": \"Bonjour tout le"},
                                "{\"translation\": \"Bonjour tout le monde\"}"));
    QList<TranslationResult> translated;
    const auto translation =
        runTask(assistant().translate("Hello everyone", std::nullopt, Language::french, Tone::natural, french,
                                      {}, [&translated](TranslationResult draft) -> QCoro::Task<> {
                                          translated.append(draft);
                                          co_return;
                                      }));
    ASSERT_EQ(translated.size(), 2);
    // The last word is held back here too: the partials end in "tout" and "le", so the drafts are
    // "Bonjour" and "Bonjour tout".
    EXPECT_EQ(translated[1],
              (TranslationResult{
                  "Hello everyone", "Bonjour tout", Language::english, Language::french, Tone::natural, {}}));
    EXPECT_EQ(translation.translation, QStringLiteral("Bonjour tout le monde"));
}

TEST_F(WritingAssistantTest, DetectionRunsOffTheCallersThreadAndDraftsArriveOnIt) {
    const QString reply = QStringLiteral("{\"corrected\": \"I have a cat.\"}");
    engine->add(ScriptedReply::streamed({"{\"corrected\": \"I have "}, reply));
    QList<QThread*> draftThreads;
    runTask(assistant().correct("I has a cat.", french, {}, [&](CorrectionResult) -> QCoro::Task<> {
        draftThreads.append(QThread::currentThread());
        co_return;
    }));
    // Checked first, because a detector that never ran would leave a null pointer, which also
    // differs from the current thread.
    EXPECT_NE(detector->thread.load(), nullptr);
    EXPECT_NE(detector->thread.load(), QThread::currentThread());
    // The single partial gives one draft; the final reply comes back as the result and isn't
    // published as another.
    EXPECT_EQ(draftThreads, QList<QThread*>{QThread::currentThread()});

}

TEST_F(WritingAssistantTest, RepeatedDraftTextsAreShownOnceAndUnreadableStreamsShowNone) {
    // The second partial adds an unfinished "a" and the fourth an unfinished "cat", so each gives
    // the same text as the one before it.
    engine->add(ScriptedReply::streamed({"{\"rephrased\": \"I have ", "{\"rephrased\": \"I have a",
                                         "{\"rephrased\": \"I have a ", "{\"rephrased\": \"I have a cat"},
                                        "{\"rephrased\": \"I have a cat.\"}"));
    QStringList shown;
    auto collect = [&shown](RephraseResult draft) -> QCoro::Task<> {
        shown.append(draft.rephrased);
        co_return;
    };
    runTask(assistant().rephrase("I has a cat.", RephraseStyle::warm, french, {}, collect));
    EXPECT_EQ(shown, (QStringList{"I have", "I have a"}));

    // Only a repeat of the text shown last is dropped: a draft may come back to an earlier text.
    shown.clear();
    engine->add(ScriptedReply::streamed({"{\"rephrased\": \"A b ", "{\"rephrased\": \"A c ",
                                         "{\"rephrased\": \"A b "},
                                        "{\"rephrased\": \"A b.\"}"));
    runTask(assistant().rephrase("A b.", RephraseStyle::warm, french, {}, collect));
    EXPECT_EQ(shown, (QStringList{"A b", "A c", "A b"}));

    shown.clear();
    // A think block that never closes gives no draft, yet the final reply is still read, here as
    // plain text.
    engine->add(ScriptedReply::streamed({"<think>", "<think>x"}, "Plain reply"));
    EXPECT_EQ(runTask(assistant().rephrase("Text", RephraseStyle::warm, french, {}, collect)).rephrased,
              QStringLiteral("Plain reply"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(WritingAssistantTest, FailuresReachTheCallerUnchanged) {
    engine->add(ScriptedReply::failing(CorvaneError::modelNotInstalled("Model")));
    EXPECT_EQ(errorKind([&] { runTask(assistant().correct("x", french, {})); }),
              CorvaneError::Kind::modelNotInstalled);
    // The object is valid JSON but has no key that a correction accepts.
    engine->add(ScriptedReply::withText("{\"nothing\": 1}"));
    EXPECT_EQ(errorKind([&] { runTask(assistant().correct("x", french, {})); }),
              CorvaneError::Kind::malformedResponse);
    // Six characters for an original of 60 are less than half, so the reply counts as cut short.
    engine->add(ScriptedReply::withText("{\"corrected\": \"Short.\"}"));
    EXPECT_EQ(errorKind([&] { runTask(assistant().correct(QString(60, u'a'), french, {})); }),
              CorvaneError::Kind::malformedResponse);

    std::stop_source stop;
    // The stop is requested before the call starts. A valid reply is queued, so the exception
    // comes from the stop and not from a lack of replies.
    stop.request_stop();
    engine->add(ScriptedReply::withText("{\"corrected\": \"x\"}"));
    // Cancelled isn't a CorvaneError, so errorKind can't be used here.
    EXPECT_THROW(runTask(assistant().correct("x", french, stop.get_token())), Cancelled);
}

TEST_F(WritingAssistantTest, SecondPassesRunInTheBackground) {
    auto a = WritingAssistant::prioritizing(engine, detector);
    const CorrectionResult unchanged("Fine.", "Fine.", Language::english);
    // With nothing corrected there is nothing to explain, and the empty list comes back without a
    // request.
    EXPECT_TRUE(runTask(a->explain(unchanged, french, {})).isEmpty());
    EXPECT_TRUE(engine->calls().isEmpty());

    engine->add(ScriptedReply::withText(
        R"({"mistakes": [{"change": 1, "title": "Accord", "why": "Avec I, on dit have.", "category": "agreement"}]})"));
    const CorrectionResult result("I has a cat.", "I have a cat.", Language::english);
    const auto explained = runTask(a->explain(result, french, {}));
    ASSERT_EQ(explained.size(), 1);
    // The reply gives only the number 1 and no words, so both come from the first difference
    // between the two texts.
    EXPECT_EQ(explained[0].wrong, QStringLiteral("has"));
    EXPECT_EQ(explained[0].right, QStringLiteral("have"));
    const auto request = engine->calls().last().request;
    // Comparing the whole request also covers its background priority, and shows that the single
    // difference was passed on as one hunk.
    EXPECT_EQ(request, PromptBuilder::explanations("I has a cat.", "I have a cat.", {{"has", "have"}},
                                                   Language::english, french));
    EXPECT_FALSE(engine->calls().last().hadPartialCallback);

    engine->add(ScriptedReply::withText(R"({"notes": [{"term": "Hello", "explanation": "**Bonjour**"}]})"));
    const TranslationResult translation{"Hello",          "Bonjour",     Language::english,
                                        Language::french, Tone::natural, {}};
    EXPECT_EQ(runTask(a->notes(translation, french, {})).size(), 1);
    EXPECT_EQ(engine->calls().last().request.priority, GenerationPriority::background);

    // The model is asked even when nothing changed.
    engine->add(ScriptedReply::withText("[]"));
    const RephraseResult same{"Same.", "Same.", Language::english, RephraseStyle::warm, {}};
    EXPECT_TRUE(runTask(a->notes(same, french, {})).isEmpty());
    EXPECT_EQ(engine->calls().last().request,
              PromptBuilder::rephraseNotes("Same.", "Same.", Language::english, french));
}
