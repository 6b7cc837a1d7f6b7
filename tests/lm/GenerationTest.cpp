/*
 * Runs the path from prompt to streamed text on a fixture model, and tests the sampler and
 * container loading separately. The generate helper enters the container's exclusive section,
 * builds fresh caches, feeds a TokenIterator into a GenerationStream and sorts the events into
 * text chunks and completions. It can also replay the prompt through a bare iterator, which gives
 * tests the token ids behind the text. The model folder is shared by the suite, while each test
 * loads its own container.
 */
#include "TempDir.h"
#include "lm/GenerationStream.h"
#include "lm/LmError.h"
#include "lm/ModelContainer.h"
#include "lm/Sampler.h"
#include "lm/TokenIterator.h"
#include "lm/testing/FixtureWriter.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace corvane::lm {
namespace {

using testing::TempDir;

class GenerationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        testing::writeModelFolder(dir_->path(), testing::FixtureSpec{});
    }
    // Each test's container goes away with its fixture object, before the folder is deleted here.
    static void TearDownTestSuite() { delete dir_; }
    void SetUp() override { container = ModelContainer::load(dir_->path(), {.threads = 2}); }

    // Completions are collected in a list so that a test can check that exactly one arrived.
    struct Run {
        std::vector<std::string> chunks;
        std::vector<CompletionInfo> completions;
        std::string text() const {
            std::string t;
            for (const auto& c : chunks)
                t += c;
            return t;
        }
    };

    // A source passed in cancelAfterFirstChunk drives cancellation, and one that is already
    // stopped cancels the run from the outset. The ids put in tokens come from a second run
    // without stop ids or cancellation, so they match the stream only where sampling repeats, as
    // it does at temperature 0.
    Run generate(const std::vector<int32_t>& prompt, GenerateParameters p, std::vector<int32_t> stops,
                 std::stop_source* cancelAfterFirstChunk = nullptr, std::vector<int32_t>* tokens = nullptr) {
        return container->perform([&](ModelContext& ctx) {
            KvCaches caches = ctx.model.newCaches();
            std::stop_source source;
            std::stop_source& s = cancelAfterFirstChunk ? *cancelAfterFirstChunk : source;
            TokenIterator it(ctx.model, caches, prompt, p, s.get_token());
            GenerationStream stream(it, int(prompt.size()), ctx.tokenizer, stops, s.get_token());
            Run run;
            while (auto e = stream.next()) {
                if (auto* chunk = std::get_if<TextChunk>(&*e)) {
                    run.chunks.push_back(chunk->text);
                    // The request comes while the stream is still being read, so the loop goes on
                    // until the stream reports its completion.
                    if (cancelAfterFirstChunk)
                        cancelAfterFirstChunk->request_stop();
                } else {
                    run.completions.push_back(std::get<CompletionInfo>(*e));
                }
            }
            if (tokens) {
                // The first caches already hold the prompt and the generated tokens, so the replay
                // needs empty ones.
                KvCaches c2 = ctx.model.newCaches();
                TokenIterator again(ctx.model, c2, prompt, p);
                while (auto t = again.next())
                    tokens->push_back(*t);
            }
            return run;
        });
    }

    std::vector<int32_t> prompt() {
        return container->perform(
            [](ModelContext& ctx) { return ctx.chatInput.encode("Be brief.", "hello world"); });
    }

    static inline TempDir* dir_ = nullptr;
    std::shared_ptr<ModelContainer> container;
};

TEST_F(GenerationTest, GreedyStreamDecodesTheIteratorsTokensAndReportsCounts) {
    GenerateParameters p{.maxTokens = 12, .temperature = 0.0f};
    std::vector<int32_t> tokens;
    const auto ids = prompt();
    // Id 100000 lies outside the fixture's vocabulary of 640, so no token can match it and the run
    // ends at maxTokens.
    Run run = generate(ids, p, {100000}, nullptr, &tokens);
    ASSERT_EQ(tokens.size(), 12u);
    const std::string expected =
        container->perform([&](ModelContext& ctx) { return ctx.tokenizer.decode(tokens); });
    EXPECT_EQ(run.text(), expected);
    ASSERT_EQ(run.completions.size(), 1u);
    const CompletionInfo& info = run.completions[0];
    EXPECT_EQ(info.promptTokenCount, int(ids.size()));
    EXPECT_EQ(info.generationTokenCount, 12);
    EXPECT_EQ(info.stopReason, StopReason::Length);
    EXPECT_GE(info.promptSeconds, 0.0);
    EXPECT_GE(info.generationSeconds, 0.0);
    // Greedy decoding is repeatable.
    EXPECT_EQ(generate(ids, p, {100000}).text(), run.text());
}

TEST_F(GenerationTest, StopsAtAStopIdWithoutShowingIt) {
    GenerateParameters p{.maxTokens = 12, .temperature = 0.0f};
    std::vector<int32_t> tokens;
    generate(prompt(), p, {100000}, nullptr, &tokens);
    // Make the third greedy token a stop id: exactly two tokens are reported and shown.
    Run run = generate(prompt(), p, {1, tokens[2]});
    ASSERT_EQ(run.completions.size(), 1u);
    EXPECT_EQ(run.completions[0].stopReason, StopReason::Stop);
    // If the third token also occurs earlier, the stream stops there instead: with ids 5, 9, 5 it
    // would end before showing anything. The count of two holds only when the third id is new.
    const bool thirdRepeatsEarlier = tokens[2] == tokens[0] || tokens[2] == tokens[1];
    if (!thirdRepeatsEarlier) {
        EXPECT_EQ(run.completions[0].generationTokenCount, 2);
        const std::vector<int32_t> two(tokens.begin(), tokens.begin() + 2);
        EXPECT_EQ(run.text(),
                  container->perform([&](ModelContext& ctx) { return ctx.tokenizer.decode(two); }));
    }
}

TEST_F(GenerationTest, CancellationEndsTheStreamBetweenTokens) {
    GenerateParameters p{.maxTokens = 50, .temperature = 0.8f, .seed = 3};
    std::stop_source source;
    Run run = generate(prompt(), p, {100000}, &source);
    ASSERT_EQ(run.completions.size(), 1u);
    EXPECT_EQ(run.completions[0].stopReason, StopReason::Cancelled);
    EXPECT_LT(run.completions[0].generationTokenCount, 50);

    // A run cancelled before it starts shows no text but still reports a completion. Using at(0)
    // throws if that completion is absent, where operator[] would read past the end.
    std::stop_source before;
    before.request_stop();
    Run none = generate(prompt(), p, {100000}, &before);
    EXPECT_TRUE(none.chunks.empty());
    EXPECT_EQ(none.completions.at(0).generationTokenCount, 0);
    EXPECT_EQ(none.completions.at(0).stopReason, StopReason::Cancelled);
}

TEST_F(GenerationTest, PrefillStepDoesNotChangeTheResult) {
    // Ids run from 494 to 633, inside the vocabulary; for i = 4, 148 % 140 = 8 gives 502. The 90
    // tokens fit in one prefill step of 512 but not in one of 32.
    std::vector<int32_t> longPrompt;
    for (int i = 0; i < 90; ++i)
        longPrompt.push_back(int32_t(494 + (i * 37) % 140));
    std::vector<int32_t> a, b;
    generate(longPrompt, {.maxTokens = 6, .temperature = 0.0f, .prefillStep = 512}, {}, nullptr, &a);
    generate(longPrompt, {.maxTokens = 6, .temperature = 0.0f, .prefillStep = 32}, {}, nullptr, &b);
    EXPECT_EQ(a, b);
}

TEST_F(GenerationTest, ExclusiveSectionRunsOneJobAtATime) {
    std::atomic<int> inside{0}, most{0};
    auto job = [&](ModelContext&) {
        // Records the highest number of jobs seen inside at once. The sleep keeps each job there
        // long enough for an overlap to show up in the count.
        most = std::max(most.load(), ++inside);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inside;
        return 0;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 5; ++k)
                container->perform(job);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(most.load(), 1);
    // The exception must reach the caller and also release the section, or the next perform could
    // not run its job.
    EXPECT_THROW(container->perform([](ModelContext&) -> int { throw LmError("job failed"); }), LmError);
    EXPECT_EQ(container->perform([](ModelContext& ctx) { return ctx.stopTokenIds; }),
              (std::vector<int32_t>{1, 106, 50}));
}

TEST(Sampler, RepetitionPenaltyWindowIsSeededFromTheHistoryTail) {
    GenerateParameters p{.temperature = 0.0f, .repetitionPenalty = 2.0f, .repetitionContextSize = 3};
    // The window keeps the last 3 of the 5 history ids: 2, 2, 3.
    Sampler sampler(p, std::vector<int32_t>{0, 1, 2, 2, 3});
    EXPECT_EQ(sampler.window(), (std::deque<int32_t>{2, 2, 3}));
    // Ids 2 and 3 are penalised once each although 2 appears twice.
    std::vector<float> logits{0.9f, -0.1f, 2.0f, 1.5f};
    // Penalties divide positive logits: 2.0 becomes 1.0 and 1.5 becomes 0.75, so id 2 still beats
    // 0.9. Penalised twice, it would fall to 0.5 and id 0 would win. The logits are changed in
    // place, as the next check shows.
    EXPECT_EQ(sampler.sample(logits), 2);
    EXPECT_EQ(logits, (std::vector<float>{0.9f, -0.1f, 1.0f, 0.75f}));
    // Now the window is {2, 3, 2}: negative logits are multiplied.
    std::vector<float> negative{-0.7f, -3.0f, -0.4f, -0.5f};
    // Doubling takes -0.4 to -0.8 and -0.5 to -1.0, so id 0 wins with its untouched -0.7. Dividing
    // would have raised id 2 to -0.2 and rewarded the repeat.
    EXPECT_EQ(sampler.sample(negative), 0);
    EXPECT_EQ(negative, (std::vector<float>{-0.7f, -3.0f, -0.8f, -1.0f}));
}

TEST(Sampler, TemperatureDrawsFollowTheSoftmax) {
    GenerateParameters p{.temperature = 1.0f, .repetitionPenalty = 1.0f, .seed = 42};
    Sampler sampler(p, {});
    int ones = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) {
        // The softmax weights are 1, 3 and almost 0, so id 1 has probability 3/4. The logits are
        // rebuilt for each draw because sample may modify them.
        std::vector<float> logits{0.0f, std::log(3.0f), -50.0f};
        int32_t t = sampler.sample(logits);
        ASSERT_NE(t, 2);
        ones += t == 1;
    }
    // The standard error is sqrt(0.75 * 0.25 / 4000), about 0.007, so the bound of 0.03 allows
    // more than four of them.
    EXPECT_NEAR(double(ones) / draws, 0.75, 0.03);
    // top-k 1 turns sampling into argmax.
    Sampler topOne({.temperature = 5.0f, .topK = 1, .repetitionPenalty = 1.0f, .seed = 1}, {});
    // At temperature 5 an unfiltered draw would be close to uniform over the three ids, so 20 hits
    // in a row on id 1 must come from the top-k cut.
    for (int i = 0; i < 20; ++i) {
        std::vector<float> logits{0.0f, 0.1f, 0.05f};
        EXPECT_EQ(topOne.sample(logits), 1);
    }
}

TEST(ModelContainer, LoadFailsClearlyOnABadFolder) {
    struct Case {
        const char* name;
        void (*spoil)(const std::filesystem::path&);
        const char* message;
    };
    const Case cases[] = {
        {"no tokenizer",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "tokenizer.json"); },
         "tokenizer.json"},
        {"thought channel template",
         [](const std::filesystem::path& d) {
             // Opening the stream truncates the existing template, so the new text replaces it
             // entirely.
             std::ofstream(d / "chat_template.jinja") << testing::chatTemplateText(true);
         },
         "thought channel"},
        {"no weights",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "model.safetensors"); },
         "model.safetensors"},
        {"bad config",
         [](const std::filesystem::path& d) { std::ofstream(d / "config.json") << "{\"text_config\": 3"; },
         "config.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::FixtureSpec spec;
        spec.numLayers = 3;
        spec.numKvSharedLayers = 0;
        testing::writeModelFolder(dir.path(), spec);
        // Spoils a complete folder, so the load has one cause to fail. Each case has its own
        // folder because the damage stays.
        c.spoil(dir.path());
        try {
            ModelContainer::load(dir.path(), {.threads = 1});
            // Records a failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const LmError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace corvane::lm
