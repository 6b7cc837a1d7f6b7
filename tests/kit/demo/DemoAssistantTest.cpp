#include "kit/demo/DemoAssistant.h"

#include "kit/app/CorvaneError.h"
#include "kit/demo/DemoData.h"
#include "kit/demo/DemoProvisioner.h"
#include "kit/demo/InertSelectionService.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using Moment = DemoAssistant::Moment;

namespace {

// The pointer form of dynamic_cast yields null for another exception type instead of throwing, so
// this works as a plain predicate for failedWith().
bool isCancelled(const std::exception& e) {
    return dynamic_cast<const Cancelled*>(&e) != nullptr;
}

// A request at a waiting moment: what it drafted before the wait, and that it is still waiting.
template <typename Result> struct Waiting {
    QList<Result> drafts;
    // Each request has its own stop source, so one can be cancelled without touching others on the
    // same assistant.
    std::stop_source stop;
    std::shared_ptr<Started<Result>> outcome;
};

// Result can't be deduced from the arguments, so callers name it; Call is deduced from the lambda.
template <typename Result, typename Call>
std::unique_ptr<Waiting<Result>> startWaiting(Call call, bool withCallback) {
    // Allocated on the heap because the callback below keeps a pointer to drafts. Returning the
    // struct by value could move the list and leave that pointer dangling.
    auto waiting = std::make_unique<Waiting<Result>>();
    DraftCallback<Result> onDraft;
    // Without the flag, onDraft stays default-constructed, which is how a caller with no interest
    // in drafts looks to the assistant.
    if (withCallback)
        onDraft = [drafts = &waiting->drafts](Result draft) -> QCoro::Task<> {
            drafts->append(std::move(draft));
            co_return;
        };
    waiting->outcome = start(call(waiting->stop.get_token(), std::move(onDraft)));
    // Lets the started task run up to its wait, so callers can check the drafts right after this
    // function returns.
    settle();
    return waiting;
}

} // namespace

TEST(DemoAssistant, HalfDraftCutsAtEverySpace) {
    const struct {
        const char* text;
        const char* cut;
    } cases[] = {
        {"I went to the meeting yesterday and we discussed the budget.", "I went to the meeting"},
        {"word", ""},
        {"", ""},
        {"one  two", "one"},            // three pieces, the middle one empty
        {" lead", ""},                  // an empty piece before the leading space
        {"a b\n\nc d e f", "a b\n\nc"}, // the paragraph break stays inside a piece
    };
    for (const auto& c : cases)
        EXPECT_EQ(DemoAssistant::halfDraft(QString::fromUtf8(c.text)), QString::fromUtf8(c.cut)) << c.text;
}

TEST(DemoAssistant, DoneAnswersAtOnceWithTheScriptedResults) {
    DemoAssistant assistant(Moment::done);
    int drafts = 0;
    const auto countCorrection = [&](CorrectionResult) -> QCoro::Task<> {
        ++drafts;
        co_return;
    };

    const CorrectionResult correction =
        runTask(assistant.correct(DemoData::sentence(), {}, {}, countCorrection));
    EXPECT_EQ(correction.corrected, DemoData::sentenceCorrected());
    EXPECT_EQ(correction.language, Language::english);
    // Correcting and explaining are separate requests: the correction comes back without
    // explanations, and explain() supplies them below.
    EXPECT_TRUE(correction.explanations.isEmpty());
    EXPECT_FALSE(correction.diff.isEmpty());
    // A callback was passed, yet the done moment goes straight to the result without a draft.
    EXPECT_EQ(drafts, 0);

    // A text outside the script comes back unchanged, and explain() then has nothing to say about
    // it.
    const CorrectionResult unknown = runTask(assistant.correct(QStringLiteral("Fine as it is."), {}, {}));
    EXPECT_EQ(unknown.corrected, QStringLiteral("Fine as it is."));

    EXPECT_EQ(runTask(assistant.explain(correction, {}, {})), DemoData::sentenceExplanations());
    EXPECT_TRUE(runTask(assistant.explain(unknown, {}, {})).isEmpty());

    // German, passed as the second language, leaves no trace in the result: the scripted answer is
    // reported as French to English. The tone, in contrast, is carried over from the request.
    const TranslationResult translation = runTask(assistant.translate(
        DemoData::frenchSentence(), Language::english, Language::german, Tone::formal, {}, {}));
    EXPECT_EQ(translation, (TranslationResult{DemoData::frenchSentence(),
                                              DemoData::frenchSentenceTranslation(),
                                              Language::french,
                                              Language::english,
                                              Tone::formal,
                                              {}}));

    // The input text has no influence here; the requested style selects the answer and is echoed
    // in the result.
    const RephraseResult rephrasing =
        runTask(assistant.rephrase(QStringLiteral("anything"), RephraseStyle::warm, {}, {}));
    EXPECT_EQ(rephrasing.rephrased, QStringLiteral("Could you send me the report when you get a chance?"));
    EXPECT_EQ(rephrasing.style, RephraseStyle::warm);

    const auto translationNotes = runTask(assistant.notes(translation, {}, {}));
    ASSERT_EQ(translationNotes.size(), 2);
    EXPECT_EQ(translationNotes[0].term, QString::fromUtf8("décaler"));
    // A note may explain a term without proposing a rewrite, so readers of this field must handle
    // its absence.
    EXPECT_FALSE(translationNotes[1].rewrite.has_value());
    const auto rephraseNotes = runTask(assistant.notes(rephrasing, {}, {}));
    ASSERT_EQ(rephraseNotes.size(), 2);
    EXPECT_EQ(rephraseNotes[1].rewrite, QStringLiteral("when you get a chance"));
}

TEST(DemoAssistant, HalfWrittenPublishesOneDraftThenWaitsUntilCancelled) {
    DemoAssistant assistant(Moment::halfWritten);

    auto correction = startWaiting<CorrectionResult>(
        [&](std::stop_token stop, DraftCallback<CorrectionResult> onDraft) {
            // This lambda only forwards the task and is not a coroutine itself, so its
            // by-reference captures are used during the call and not after the lambda is gone.
            return assistant.correct(DemoData::sentence(), {}, stop, std::move(onDraft));
        },
        true);
    ASSERT_EQ(correction->drafts.size(), 1);
    EXPECT_EQ(correction->drafts[0].corrected, QStringLiteral("I went to the meeting"));
    // A draft carries only the partial text. The diff comes with the finished correction, as the
    // done test shows.
    EXPECT_TRUE(correction->drafts[0].diff.isEmpty());
    EXPECT_FALSE(correction->outcome->done);

    auto translation = startWaiting<TranslationResult>(
        [&](std::stop_token stop, DraftCallback<TranslationResult> onDraft) {
            return assistant.translate(DemoData::frenchSentence(), std::nullopt, Language::english,
                                       Tone::natural, {}, stop, std::move(onDraft));
        },
        true);
    ASSERT_EQ(translation->drafts.size(), 1);
    EXPECT_EQ(translation->drafts[0].translation, QStringLiteral("Could we move the meeting"));

    auto rephrasing = startWaiting<RephraseResult>(
        [&](std::stop_token stop, DraftCallback<RephraseResult> onDraft) {
            return assistant.rephrase(QStringLiteral("x"), RephraseStyle::concise, {}, stop,
                                      std::move(onDraft));
        },
        true);
    ASSERT_EQ(rephrasing->drafts.size(), 1);
    // The same halving as in halfDraft(): the scripted sentence has 11 pieces and 5 are kept.
    EXPECT_EQ(rephrasing->drafts[0].rephrased, QStringLiteral("Could you send me the"));

    // All three requests are pending at once by now. One settle() after the three stops is enough
    // for each to end.
    correction->stop.request_stop();
    translation->stop.request_stop();
    rephrasing->stop.request_stop();
    settle();
    EXPECT_TRUE(correction->outcome->done && correction->outcome->failedWith(isCancelled));
    // Cancelling doesn't promote the draft to a result: the request ends with an error and no
    // value.
    EXPECT_FALSE(correction->outcome->value.has_value());
    EXPECT_TRUE(translation->outcome->failedWith(isCancelled));
    EXPECT_TRUE(rephrasing->outcome->failedWith(isCancelled));
}

TEST(DemoAssistant, WaitingMomentsWithoutADraftPublishNothing) {
    const struct {
        Moment moment;
        // The two rows stay silent for different reasons: at read nothing is drafted although a
        // callback is listening, while at halfWritten there is no callback to receive the draft.
        // The second must still wait instead of calling an empty function or finishing early.
        bool withCallback;
    } cases[] = {{Moment::read, true}, {Moment::halfWritten, false}};
    for (const auto& c : cases) {
        DemoAssistant assistant(c.moment);
        auto correction = startWaiting<CorrectionResult>(
            [&](std::stop_token stop, DraftCallback<CorrectionResult> onDraft) {
                return assistant.correct(DemoData::sentence(), {}, stop, std::move(onDraft));
            },
            c.withCallback);
        EXPECT_TRUE(correction->drafts.isEmpty());
        EXPECT_FALSE(correction->outcome->done);
        correction->stop.request_stop();
        settle();
        EXPECT_TRUE(correction->outcome->failedWith(isCancelled));
    }
}

// The kind decides two flags: underCaret is editable like editable, and it alone is marked as
// expanded from the caret. The rest of the behaviour is the same for the three kinds.
TEST(InertSelectionService, AdoptsTextsAsFromMailAndNeverCaptures) {
    const struct {
        InertSelectionService::Kind kind;
        bool editable;
        bool fromCaret;
    } cases[] = {
        {InertSelectionService::Kind::editable, true, false},
        {InertSelectionService::Kind::readOnly, false, false},
        {InertSelectionService::Kind::underCaret, true, true},
    };
    for (const auto& c : cases) {
        InertSelectionService service(c.kind);
        const CapturedSelection first = service.adopt(QStringLiteral("Hello"));
        const CapturedSelection second = service.adopt(QStringLiteral("Hello"));
        // Equal texts still get separate ids, so two adoptions count as two selections.
        EXPECT_NE(first.id, second.id);
        EXPECT_EQ(first.text, QStringLiteral("Hello"));
        EXPECT_EQ(first.appName, QStringLiteral("Mail"));
        EXPECT_FALSE(first.anchor.has_value());
        EXPECT_EQ(first.isEditable, c.editable);
        EXPECT_EQ(first.isExpandedFromCaret, c.fromCaret);
        EXPECT_FALSE(service.frames({}, first).has_value());
        // Replacing is accepted even for the read-only kind; the editable flag is information for
        // the caller, not a check made here.
        EXPECT_NO_THROW(runTask(service.replace(first, QStringLiteral("Bye"))));
        // Written out instead of using EXPECT_THROW because the kind of the error matters.
        // ADD_FAILURE covers the path where nothing is thrown.
        try {
            runTask(service.capture(true, true));
            ADD_FAILURE() << "capture succeeded";
        } catch (const CorvaneError& e) {
            EXPECT_EQ(e.kind(), CorvaneError::Kind::emptySelection);
        }
    }
}

TEST(DemoProvisioner, KeepsItsStateWhateverIsAsked) {
    DemoProvisioner provisioner(ModelInstallState::downloading(0.4));
    const LLMModel& model = LLMModelCatalog::main();
    LLMModel other;
    other.id = QStringLiteral("other");
    bool progressed = false;
    // The install must run to its end without a single progress call, since the displayed fraction
    // is meant to stay at 0.4.
    runTask(provisioner.install(model, [&](double) { progressed = true; }, {}));
    provisioner.remove(model);
    EXPECT_EQ(provisioner.state(model), ModelInstallState::downloading(0.4));
    // The state is not kept per model: an id that was never mentioned gets the same answer.
    EXPECT_EQ(provisioner.state(other), ModelInstallState::downloading(0.4));
    EXPECT_FALSE(progressed);
}
