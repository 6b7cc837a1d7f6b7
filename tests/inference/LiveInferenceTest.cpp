/*
 * Runs the engine, provisioner and runtime together on a tiny model written to a temporary folder.
 * One engine object lives through the whole sequence: no model, model installed, model removed. In
 * between, the same prompt is answered once with a stored prefix and once without, and the two
 * outputs must match.
 */
#include "inference/LiveInference.h"

#include "inference/CorvaneLmRuntime.h"
#include "inference/LocalModelProvisioner.h"
#include "kit/app/CorvaneError.h"
#include "lm/testing/FixtureWriter.h"
#include "support/RunTask.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::runTask;

namespace {

// The whole bottom of the chain on a tiny random-weight model in the real checkpoint layout.
TEST(LiveInference, ReusesTheSystemPrefixOnTheRealRuntimeWithTheSameGreedyOutput) {
    QTemporaryDir root;
    const CorvanePaths paths{root.path()};
    LLMModel model = LLMModelCatalog::main();
    model.id = "tiny";
    model.displayName = "Tiny";
    auto provisioner = std::make_shared<LocalModelProvisioner>(paths, nullptr);
    auto engine = LiveInference::engine(paths, provisioner, model,
                                        std::make_shared<CorvaneLmRuntime>(lm::RuntimeOptions{.threads = 2}));
    auto generate = [&](const QString& user, GenerationPriority priority) {
        // The same for each call, as reuse depends on prompts starting alike. The temperature of
        // 0.0 keeps the output repeatable enough to compare.
        const QString system = "You correct the grammar of texts written by learners. Answer in JSON.";
        return runTask(engine->generate({system, user, 12, 0.0, priority}, {}));
    };

    // The folder does not exist yet. The failure must not stick, since the same engine has to work
    // once the files are written.
    EXPECT_THROW(generate("Hello", GenerationPriority::interactive), CorvaneError);
    lm::testing::writeModelFolder(paths.directory(model).toStdString(), lm::testing::FixtureSpec{});
    ASSERT_TRUE(provisioner->state(model).isReady());

    const GenerationOutput first = generate("I has a cat.", GenerationPriority::interactive);
    ASSERT_TRUE(first.metrics);
    EXPECT_EQ(first.metrics->reusedPromptTokens, 0);

    const GenerationOutput reused = generate("She go to school every day.", GenerationPriority::interactive);
    // A background request does not use the stored prefix, so it gives the full-read reference for
    // the same prompt.
    const GenerationOutput fresh = generate("She go to school every day.", GenerationPriority::background);
    ASSERT_TRUE(reused.metrics && fresh.metrics);
    // At least the 16-token minimum is reused, but never the whole prompt, as the user text is
    // new.
    EXPECT_GE(reused.metrics->reusedPromptTokens, 16);
    EXPECT_LT(reused.metrics->reusedPromptTokens, reused.metrics->promptTokens);
    EXPECT_EQ(fresh.metrics->reusedPromptTokens, 0);
    EXPECT_GT(fresh.metrics->generatedTokens, 0);
    EXPECT_EQ(reused.text, fresh.text);
    EXPECT_EQ(reused.metrics->generatedTokens, fresh.metrics->generatedTokens);

    // The model was loaded until now, yet the next request must notice the removal rather than
    // answer from memory.
    provisioner->remove(model);
    try {
        generate("Hello", GenerationPriority::interactive);
        FAIL() << "generated without a model";
    } catch (const CorvaneError& error) {
        EXPECT_EQ(error, CorvaneError::modelNotInstalled("Tiny"));
    }
}

} // namespace
