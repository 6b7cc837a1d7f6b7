/*
 * Checks the command-line diagnosis of the app, both the report on its state and the one-shot
 * correction. For the report, facts are either written by hand or gathered from an environment
 * over fakes, then turned into text and an exit status by separate functions. For the correction,
 * scripted replies pass through the real assistant, and the printed lines are collected with
 * timings from a fixed clock. Status 0 means success and 1 failure in both.
 */
#include "shell/SelfTest.h"

#include "ShellFixtures.h"
#include "kit/engine/WritingAssistant.h"
#include "kit/support/RunTask.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::FakeServices;
using testing::runTask;

// The baseline that each case alters. Its update channel is off because this is no assembled app,
// which still counts as healthy.
SelfTest::Facts healthy() {
    SelfTest::Facts facts;
    facts.isStoragePersistent = true;
    facts.databasePath = QStringLiteral("/home/u/.local/share/Corvane/corvane.sqlite");
    facts.modelID = QStringLiteral("gemma-test");
    facts.modelState = ModelInstallState::ready();
    facts.isAccessibilityGranted = true;
    facts.layerParametersAreVisible = true;
    facts.updates = UpdateChannelConfiguration::notAnApp(QStringLiteral("https://u.example/feed.json"));
    return facts;
}

TEST(SelfTestTest, ReportLinesAndExitStatus) {
    struct Case {
        const char* name;
        // Applied to a fresh baseline, so a case states only what differs from healthy.
        std::function<void(SelfTest::Facts&)> change;
        QString expected;
        int status;
    };
    const Case cases[] = {
        {"healthy", [](auto&) {},
         "Corvane self-test\n"
         "  storage      : SQLite at /home/u/.local/share/Corvane/corvane.sqlite\n"
         "  model        : gemma-test — ready\n"
         "  accessibility: granted\n"
         "  runtime      : layer parameters visible\n"
         "  updates      : off (not an assembled .app) — feed https://u.example/feed.json\n",
         0},
        {"in memory, missing model, no access, undeclared channel",
         [](auto& f) {
             f.isStoragePersistent = false;
             f.modelState = ModelInstallState::notInstalled();
             f.isAccessibilityGranted = false;
             // An undeclared channel is not what fails this case: further down, an environment
             // with no declared feed exits with 0.
             f.updates = UpdateChannelConfiguration::notDeclared();
         },
         "Corvane self-test\n"
         "  storage      : IN MEMORY (database unavailable)\n"
         "  model        : gemma-test — not installed\n"
         "  accessibility: NOT granted yet (asked on first use)\n"
         "  runtime      : layer parameters visible\n"
         "  updates      : off (no CorvaneUpdateFeedURL in this bundle)\n",
         1},
        {"downloading, ready channel",
         [](auto& f) {
             // The percentage is cut, not rounded: 0.429 is 42.9 % and prints as 42. A download
             // under way is not a failure, so the status stays 0.
             f.modelState = ModelInstallState::downloading(0.429);
             f.updates = UpdateChannelConfiguration::ready(QStringLiteral("https://u.example/feed.json"));
         },
         "Corvane self-test\n"
         "  storage      : SQLite at /home/u/.local/share/Corvane/corvane.sqlite\n"
         "  model        : gemma-test — downloading 42 %\n"
         "  accessibility: granted\n"
         "  runtime      : layer parameters visible\n"
         "  updates      : feed https://u.example/feed.json\n",
         0},
        {"broken channel",
         [](auto& f) {
             // A feed without its key fails the self-test on its own, unlike a channel that is
             // merely off, because updates were meant to work here and cannot be verified.
             f.updates = UpdateChannelConfiguration::missingKey(QStringLiteral("https://u.example/f"));
         },
         "Corvane self-test\n"
         "  storage      : SQLite at /home/u/.local/share/Corvane/corvane.sqlite\n"
         "  model        : gemma-test — ready\n"
         "  accessibility: granted\n"
         "  runtime      : layer parameters visible\n"
         "  updates      : BROKEN (CorvaneUpdateFeedURL without CorvaneUpdatePublicEDKey: no update could be "
         "verified) — feed https://u.example/f\n",
         1},
        {"invisible layer parameters",
         [](auto& f) {
             f.layerParametersAreVisible = false;
             // The labels are printed as a quoted list, so the reader can see which names
             // reflection found.
             f.reflectedLabels = {QStringLiteral("alpha"), QStringLiteral("beta")};
         },
         "Corvane self-test\n"
         "  storage      : SQLite at /home/u/.local/share/Corvane/corvane.sqlite\n"
         "  model        : gemma-test — ready\n"
         "  accessibility: granted\n"
         "  runtime      : LAYER PARAMETERS INVISIBLE — reflection names stripped? labels: [\"alpha\", "
         "\"beta\"]\n"
         "  updates      : off (not an assembled .app) — feed https://u.example/feed.json\n",
         1},
    };
    for (const Case& c : cases) {
        // Rebuilt on each turn so that changes from one case do not leak into the next.
        SelfTest::Facts facts = healthy();
        c.change(facts);
        EXPECT_EQ(SelfTest::report(facts), c.expected) << c.name;
        EXPECT_EQ(SelfTest::exitStatus(facts), c.status) << c.name;
    }
}

TEST(SelfTestTest, FactsComeFromTheBuiltEnvironment) {
    FakeServices services;
    // Opening the store now throws, yet the environment must still be built: the failure has to
    // reach the report as a fact, not end the program.
    services.storeFails = true;
    auto environment = services.environment();
    const SelfTest::Facts facts = SelfTest::facts(*environment);
    EXPECT_FALSE(facts.isStoragePersistent);
    // The path is filled in even though the store could not be opened there.
    EXPECT_EQ(facts.databasePath, services.root.path() + QStringLiteral("/corvane.sqlite"));
    EXPECT_EQ(facts.modelID, LLMModelCatalog::main().id);
    EXPECT_EQ(facts.modelState, ModelInstallState::notInstalled());
    EXPECT_TRUE(facts.layerParametersAreVisible);
    // The fake bundle carries only a version, so no feed is declared.
    EXPECT_EQ(facts.updates, UpdateChannelConfiguration::notDeclared());
    EXPECT_EQ(SelfTest::exitStatus(facts), 1);

    FakeServices persistent;
    // The store opens this time, and that counts as persistent although the fake keeps it in
    // memory.
    persistent.provisioner->isInstalled = true;
    // The temporary environment is gone after this statement; the facts are a separate value and
    // remain usable.
    const SelfTest::Facts ready = SelfTest::facts(*persistent.environment());
    EXPECT_TRUE(ready.isStoragePersistent);
    EXPECT_EQ(ready.modelState, ModelInstallState::ready());
    EXPECT_EQ(SelfTest::exitStatus(ready), 0);
}

class OneShotCorrectionTest : public ::testing::Test {
protected:
    // Runs the correction over the fakes' engine; returns the status and fills `lines`.
    int correct(const QString& text) {
        auto environment = services.environment();
        // Built on the environment's engine, so an uninstalled model is noticed on the same path
        // as in the app.
        auto assistant = std::make_shared<WritingAssistant>(environment->engine, services.detector);
        // Clock readings taken in pairs around each pass: 1.3 - 0.0 gives 1.3 s for the
        // correction, 2.4 - 2.0 gives 0.4 s for the explanations.
        double ticks[] = {0.0, 1.3, 2.0, 2.4};
        int tick = 0;
        // Waits for the task to finish, which keeps the local environment, ticks and counter alive
        // while the callbacks use them. Any reading past the fourth repeats 2.4 instead of running
        // off the array.
        return runTask(SelfTest::correct(
            assistant, environment->engine->modelID(), text, environment->settings->assistContext(),
            [this](const QString& line) { lines.append(line); }, [&] { return ticks[std::min(tick++, 3)]; }));
    }

    FakeServices services;
    // Grows over successive calls, so a test that corrects more than once must clear it in
    // between.
    QStringList lines;
};

TEST_F(OneShotCorrectionTest, PrintsTheCorrectionAndItsExplanations) {
    services.provisioner->isInstalled = true;
    // Replies are queued in the order of the passes: the correction first, then the explanations.
    services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    services.scripted->add(ScriptedReply::withText(
        R"({"mistakes": [{"change": 1, "title": "Accord", "why": "Avec I, on dit have.", "category": "agreement"}]})"));
    EXPECT_EQ(correct(QStringLiteral("I has a cat.")), 0);
    // The starting score is computed from the same pair of texts, so a change in the scoring
    // formula does not break this test of the printed lines.
    const int score =
        CorrectionResult(QStringLiteral("I has a cat."), QStringLiteral("I have a cat."), Language::english)
            .scoreBefore;
    // The explanation names change 1, which the report turns back into the words "has → have" by
    // comparing the two texts.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("model      : ") + LLMModelCatalog::main().id,
                         QStringLiteral("corrected  : I have a cat.  (1.3 s, model load included)"),
                         QStringLiteral("score      : %1 → 100").arg(score),
                         QStringLiteral("explained  : 1 mistake(s)  (0.4 s)"),
                         QStringLiteral("  [") + label(MistakeCategory::agreement) +
                             QStringLiteral("] has → have · Accord"),
                     }));
}

TEST_F(OneShotCorrectionTest, ACleanTextHasNoExplanationLines) {
    services.provisioner->isInstalled = true;
    // Only the correction is scripted. The text comes back unchanged, so there is nothing to
    // explain.
    services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    EXPECT_EQ(correct(QStringLiteral("I have a cat.")), 0);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], QStringLiteral("score      : 100 → 100"));
    // The summary line is printed even with nothing found, and still carries its 0.4 s.
    EXPECT_EQ(lines[3], QStringLiteral("explained  : 0 mistake(s)  (0.4 s)"));
}

TEST_F(OneShotCorrectionTest, FailuresStopAtTheirLineWithStatusOne) {
    // Printed before any work that can fail, so it heads the output of each failure below.
    const QString modelLine = QStringLiteral("model      : ") + LLMModelCatalog::main().id;
    // No model installed: the French message of the missing model.
    EXPECT_EQ(correct(QStringLiteral("I has a cat.")), 1);
    // Exactly two lines: after a failed correction neither a score nor an explanation line may
    // follow.
    EXPECT_EQ(lines, (QStringList{modelLine,
                                  QStringLiteral("✗ ") + CorvaneError::modelNotInstalled({}).userMessage()}));

    // An empty text: the French message of an empty selection.
    lines.clear();
    // Installed from here on, so the remaining failures have other causes than the model.
    services.provisioner->isInstalled = true;
    EXPECT_EQ(correct(QString()), 1);
    EXPECT_EQ(lines,
              (QStringList{modelLine, QStringLiteral("✗ ") + CorvaneError::emptySelection().userMessage()}));

    // A failure with a reason prints the reason, in the explanation pass too.
    lines.clear();
    services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    services.scripted->add(
        ScriptedReply::failing(CorvaneError::generationFailed(QStringLiteral("out of memory"))));
    EXPECT_EQ(correct(QStringLiteral("I has a cat.")), 1);
    // Model, correction and score are already out when the second pass fails; the error then takes
    // the place of the explanation line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], QStringLiteral("✗ out of memory"));
}

} // namespace
} // namespace corvane
