/*
 * Tests an engine that asks a predicate whether the model is installed and calls a factory for the
 * engine that does the work. A test flips the `installed` and `makeFails` flags between calls, and
 * `made` keeps the engines the factory returned. Their call, prepare and unload counts then tell a
 * reused engine from a new one.
 */
#include "inference/ActiveModelEngine.h"

#include "kit/app/CorvaneError.h"
#include "kit/engine/ScriptedEngine.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::runTask;

namespace {

class ActiveEngine : public ::testing::Test {
protected:
    // Declared before `active`, so the fields its lambdas read through `this` are built before it
    // and destroyed after it.
    bool installed = true;
    bool makeFails = false;
    std::vector<std::shared_ptr<ScriptedEngine>> made;
    ActiveModelEngine active{LLMModelCatalog::main(), [this] { return installed; },
                             [this]() -> std::shared_ptr<TextGenerationEngine> {
                                 if (makeFails) {
                                     throw CorvaneError::modelLoadFailed("no engine");
                                 }
                                 auto engine = std::make_shared<ScriptedEngine>("gemma-4-e4b");
                                 // Each call uses up a scripted reply; the busiest engine here
                                 // serves two.
                                 for (int i = 0; i < 4; ++i) {
                                     engine->add(ScriptedReply::withText("ok"));
                                 }
                                 // Reached only when the factory does not throw, so a failed make
                                 // adds nothing to `made`.
                                 made.push_back(engine);
                                 return engine;
                             }};

    QString generate() {
        return runTask(active.generate({"system", "user", 16, 0.0, GenerationPriority::interactive}, {}))
            .text;
    }
    // The error of a prepare() that must fail.
    CorvaneError failedPrepare() {
        // Another exception type passes through and fails the test by itself.
        try {
            runTask(active.prepare());
        } catch (const CorvaneError& error) {
            return error;
        }
        ADD_FAILURE() << "prepare did not fail";
        return CorvaneError::malformedResponse();
    }
};

TEST_F(ActiveEngine, MakesTheEngineOnceWhileTheModelStaysInstalled) {
    installed = false;
    EXPECT_EQ(active.modelID(), "gemma-4-e4b");
    EXPECT_EQ(failedPrepare(), CorvaneError::modelNotInstalled("Gemma 4 E4B"));
    // Neither asking for the ID nor the refused prepare called the factory.
    EXPECT_TRUE(made.empty());

    installed = true;
    EXPECT_EQ(generate(), "ok");
    EXPECT_EQ(generate(), "ok");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->calls().size(), 2);
}

TEST_F(ActiveEngine, ModelGoneUnloadsOnceAndANewInstallGetsAFreshEngine) {
    generate();
    installed = false;
    EXPECT_EQ(failedPrepare(), CorvaneError::modelNotInstalled("Gemma 4 E4B"));
    EXPECT_EQ(made[0]->unloadCount(), 1);
    EXPECT_EQ(failedPrepare().kind(), CorvaneError::Kind::modelNotInstalled);
    // The first refusal already let the engine go, so the second has nothing to unload.
    EXPECT_EQ(made[0]->unloadCount(), 1);

    installed = true;
    generate();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->calls().size(), 1);
    EXPECT_EQ(made[1]->calls().size(), 1);
}

TEST_F(ActiveEngine, FailedMakeLeavesNoEngineAndTheNextCallTriesAgain) {
    makeFails = true;
    EXPECT_EQ(failedPrepare(), CorvaneError::modelLoadFailed("no engine"));
    makeFails = false;
    runTask(active.prepare());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->prepareCount(), 1);
}

} // namespace
