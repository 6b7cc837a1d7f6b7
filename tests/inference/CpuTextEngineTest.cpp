/*
 * Drives the engine over a fake runtime whose tokens are text bytes, so chunk sizes and prefix
 * lengths can be worked out by hand. A request passes through the engine to the runtime, which
 * records its forward passes and generations, and the tests compare those records with the
 * returned metrics. Gates hold a load, a generation or a forward pass so that another call arrives
 * at a known moment. Several tests load the model first and then clear the records, which keeps
 * the warm-up generation out of their checks.
 */
#include "inference/CpuTextEngine.h"

#include "FakeModelRuntime.h"
#include "LogCapture.h"
#include "kit/app/CorvaneError.h"
#include "kit/engine/PrioritizingEngine.h"
#include "support/RunTask.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Delivers events until the condition holds; blocks for events, never sleeps.
void spinUntil(const std::function<bool()>& condition) {
    // Testing first means a condition that already holds returns without blocking. Otherwise the
    // thread sleeps until an event arrives, so whatever makes the condition true must also wake
    // this thread's event loop.
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// start() watches tasks with a value.
QCoro::Task<bool> completion(QCoro::Task<> task) {
    co_await task;
    co_return true;
}

// Long enough that a prompt and its probe share more than 16 leading tokens.
const QString correctionSystem = QStringLiteral("You correct the grammar of French texts.");

GenerationRequest request(QString system, QString user, GenerationPriority priority) {
    return {std::move(system), std::move(user), 64, 0.0, priority};
}

class LocalEngine : public ::testing::Test {
protected:
    std::shared_ptr<FakeModelRuntime> runtime = std::make_shared<FakeModelRuntime>();
    std::shared_ptr<CpuTextEngine> engine =
        std::make_shared<CpuTextEngine>("/nonexistent/fixture", QStringLiteral("fixture"), runtime);

    GenerationOutput generate(const GenerationRequest& r, std::stop_token stop = {},
                              PartialCallback onPartial = {}) {
        return runTask(engine->generate(r, stop, std::move(onPartial)));
    }
    // Resets what the runtime recorded (the load and its warm-up included).
    void forget() {
        // The engine's workers write these lists too, so they are touched under the runtime's
        // mutex.
        std::lock_guard lock(runtime->mutex);
        runtime->chunks.clear();
        runtime->generations.clear();
    }
    FakeModelRuntime::Generation lastGeneration() {
        std::lock_guard lock(runtime->mutex);
        return runtime->generations.back();
    }
    std::vector<size_t> chunks() {
        // The return value is copied before the lock is released, so the caller can read it while
        // a worker goes on appending.
        std::lock_guard lock(runtime->mutex);
        return runtime->chunks;
    }
};

TEST_F(LocalEngine, CallersShareOneLoadAndOneWarmUp) {
    // With the gate closed, the load cannot finish before the second prepare() is under way.
    runtime->loadGate = std::make_shared<Gate>();
    auto first = start(completion(engine->prepare()));
    auto second = start(completion(engine->prepare()));
    settle();
    // Both callers must still be waiting, otherwise the test would not show two calls sharing a
    // load.
    EXPECT_FALSE(first->done || second->done);
    LogCapture log("org.corvane.Corvane.engine");

    runtime->loadGate->open();
    spinUntil([&] { return first->done && second->done; });
    EXPECT_FALSE(first->error || second->error);
    EXPECT_EQ(runtime->loads, 1);
    ASSERT_EQ(runtime->generations.size(), 1u);
    EXPECT_EQ(runtime->generations[0].maxTokens, 1); // the one-token warm-up
    EXPECT_EQ(log.count("info Model fixture loaded"), 1);
    // A prepare() on a loaded model must not reach the runtime's load again.
    runTask(engine->prepare());
    EXPECT_EQ(runtime->loads, 1);
}

TEST_F(LocalEngine, FailedLoadReachesEveryWaiterAndTheNextCallLoadsAgain) {
    // Only the first load fails: the fake counts this down to 0, and the request made after the
    // failure succeeds with the second load.
    runtime->failingLoads = 1;
    runtime->loadGate = std::make_shared<Gate>();
    auto first = start(completion(engine->prepare()));
    auto second = start(engine->generate(request("s", "u", GenerationPriority::interactive), {}));
    runtime->loadGate->open();
    spinUntil([&] { return first->done && second->done; });
    // Both waiters, one preparing and one generating, must get the same error, carrying the text
    // of the runtime's exception.
    for (const auto& error : {first->error, second->error}) {
        try {
            std::rethrow_exception(error);
        } catch (const CorvaneError& e) {
            EXPECT_EQ(e, CorvaneError::modelLoadFailed("broken weights"));
        }
    }
    EXPECT_EQ(runTask(engine->generate(request("s", "u", GenerationPriority::interactive), {})).text,
              "Bonjour");
    EXPECT_EQ(runtime->loads, 2);
}

TEST_F(LocalEngine, InteractiveRequestsReuseTheStoredSystemPrefixAndBackgroundOnesNeverTouchIt) {
    runTask(engine->prepare());
    // For the user text "~" the tokens are [1], 40 system bytes, [2], "~" and [3], 44 in all.
    // Taking off the last two leaves the 42 that do not depend on the user text.
    const auto prefix = int64_t(FakeModelRuntime::tokens(correctionSystem.toStdString(), "~").size()) - 2;

    forget();
    const GenerationOutput first =
        generate(request(correctionSystem, "Je suis allé", GenerationPriority::interactive));
    EXPECT_EQ(first.metrics->reusedPromptTokens, 0);
    EXPECT_EQ(chunks().front(), size_t(prefix)); // the prefix read alone, to be stored

    const auto background = request(correctionSystem, "Il a mangé", GenerationPriority::background);
    // The prefix is already stored by now, yet a background request reports no reuse and hands the
    // runtime empty caches.
    EXPECT_EQ(generate(background).metrics->reusedPromptTokens, 0);
    EXPECT_EQ(lastGeneration().cachedBefore, 0u);

    forget();
    const auto second = request(correctionSystem, "Nous avons vu", GenerationPriority::interactive);
    // Only the user text differs from the first interactive request, so the 42 stored tokens can
    // be kept. The 13 user bytes and [3] are the 14 tokens still to read.
    const GenerationOutput reused = generate(second);
    EXPECT_EQ(reused.metrics->reusedPromptTokens, prefix);
    EXPECT_EQ(
        reused.metrics->promptTokens,
        int64_t(FakeModelRuntime::tokens(correctionSystem.toStdString(), second.user.toStdString()).size()));
    EXPECT_TRUE(chunks().empty()); // the rest of this prompt fits in the runtime's tail
    EXPECT_EQ(lastGeneration().cachedBefore, size_t(prefix));
    EXPECT_EQ(reused.text, "Bonjour");
    EXPECT_EQ(runtime->loads, 1); // the model stays loaded between requests
}

TEST_F(LocalEngine, OnlyARequestWhoseReplyCopiesItsPromptVerifiesDrafts) {
    // Drafts copied from the prompt pay for corrections and rephrasings; for a translation or a second
    // pass they are mostly wrong and each pass over them costs more than a token's.
    runTask(engine->prepare());
    // All four combinations run, to show that the priority has no influence on the draft count.
    for (const bool copies : {true, false})
        for (const auto priority : {GenerationPriority::interactive, GenerationPriority::background}) {
            GenerationRequest r = request(correctionSystem, "Je suis allé", priority);
            r.copiesPrompt = copies;
            generate(r);
            EXPECT_EQ(lastGeneration().draftTokens, copies ? int(CpuTextEngine::draftTokens) : 0)
                << copies << " " << int(priority);
        }
}

TEST_F(LocalEngine, PromptSharingFewerThanSixteenTokensWithItsProbeStoresNothing) {
    // [1], the 9 bytes of "Be brief." and [2] make 11 common tokens, below the 16 needed for
    // storing.
    const auto shortSystem = request("Be brief.", "Bonjour", GenerationPriority::interactive);
    EXPECT_EQ(generate(shortSystem).metrics->reusedPromptTokens, 0);
    // The repeat is the real check: a prefix stored by the first request would show up here as
    // reuse.
    EXPECT_EQ(generate(shortSystem).metrics->reusedPromptTokens, 0);
    EXPECT_EQ(lastGeneration().cachedBefore, 0u);
}

TEST_F(LocalEngine, EngineReadsAllButTheLastSixtyFourTokensInChunks) {
    runTask(engine->prepare());
    struct Case {
        qsizetype userLength;
        std::vector<size_t> chunks;
    };
    // Prompt length = user length + 3 (markers) + system length 0.
    const Case cases[] = {
        {10, {}},           // 13 tokens: the runtime reads them all
        {61, {}},           // exactly 64
        {62, {1}},          // 65
        {197, {64, 64, 8}}, // 200
    };
    // For 200 tokens, 200 - 64 = 136 are read ahead, as 64 + 64 + 8, and the last 64 are left to
    // the runtime.
    for (const Case& c : cases) {
        // Without this, chunks from the previous case would be counted in the next one.
        forget();
        generate(request("", QString(c.userLength, 'x'), GenerationPriority::background));
        EXPECT_EQ(chunks(), c.chunks) << c.userLength;
        EXPECT_EQ(lastGeneration().tail, std::min<size_t>(64, size_t(c.userLength) + 3)) << c.userLength;
    }
}

TEST_F(LocalEngine, CancellationDuringPrefillStopsBeforeTheNextChunk) {
    runTask(engine->prepare());
    forget();
    std::stop_source cancel;
    // The fake calls this hook after recording the chunk and releasing its mutex, so chunks() can
    // lock it again and already counts the current chunk.
    runtime->onForward = [&](size_t) {
        if (chunks().size() == 2) {
            cancel.request_stop();
        }
    };
    // The 303-token prompt has 239 tokens to read ahead, which would take four chunks. The stop
    // requested during the second must prevent the other two.
    EXPECT_THROW(generate(request("", QString(300, 'x'), GenerationPriority::background), cancel.get_token()),
                 Cancelled);
    EXPECT_EQ(chunks().size(), 2u);
}

TEST_F(LocalEngine, StreamsTheWholeTextSoFarAndLogsItsFigures) {
    QStringList partials;
    LogCapture log("org.corvane.Corvane.engine");
    // Nothing was prepared, so this request also has to load the model by itself.
    const GenerationOutput output =
        generate(request("s", "u", GenerationPriority::interactive), {}, [&](QString text) -> QCoro::Task<> {
            partials.append(text);
            co_return;
        });
    // Each callback gets the text from the start, not just the new piece.
    EXPECT_EQ(partials, (QStringList{"Bon", "Bonjour"}));
    EXPECT_EQ(output.text, "Bonjour");
    ASSERT_TRUE(output.metrics);
    EXPECT_EQ(output.metrics->promptTokens, 5); // [1] s [2] u [3]
    EXPECT_EQ(output.metrics->generatedTokens, 2);
    // The fake reports 0.25 seconds of prompt time, which sets the lower bound whatever the
    // engine's own reading took.
    EXPECT_GE(output.metrics->promptSeconds, 0.25); // the runtime's own reading time is included
    EXPECT_EQ(log.count("info Model fixture: 5 prompt tok (0 kept) in "), 1);
    EXPECT_EQ(log.count(" s, 2 tok at 0.0 tok/s"), 1); // no generation time: no speed
}

TEST_F(LocalEngine, UnloadDuringAGenerationLetsItFinishAndDropsThePrefixes) {
    generate(request(correctionSystem, "un", GenerationPriority::interactive)); // loads, stores the prefix
    // Installed only after the first request, which would otherwise block on the closed gate.
    runtime->generateGate = std::make_shared<Gate>();
    runtime->generating = std::make_shared<Gate>();
    auto running =
        start(engine->generate(request(correctionSystem, "deux", GenerationPriority::interactive), {}));
    // Returns once the generation has begun inside the runtime, so the unload below really happens
    // in the middle of it.
    runtime->generating->wait();

    // This must complete while the generation is still held at its gate; if unload() waited for
    // it, the test would hang here.
    runTask(engine->unload());
    runtime->generateGate->open();
    spinUntil([&] { return running->done; });
    ASSERT_FALSE(running->error);
    EXPECT_EQ(running->value->text, "Bonjour");

    runtime->generateGate.reset();
    runtime->generating.reset();
    const GenerationOutput after =
        generate(request(correctionSystem, "trois", GenerationPriority::interactive));
    // The second load shows that the unload took effect, and the zero reuse below that the stored
    // prefix went with the old model.
    EXPECT_EQ(runtime->loads, 2);
    EXPECT_EQ(after.metrics->reusedPromptTokens, 0);
}

TEST_F(LocalEngine, EveryFailureButACancellationBecomesGenerationFailed) {
    runTask(engine->prepare());
    const CorvaneError storage = CorvaneError::storageFailed("disk full");
    struct Case {
        const char* name;
        std::function<void(size_t)> onForward;
        std::function<void()> onPartial;
        CorvaneError expected;
    };
    // A CorvaneError raised during a run is not passed on as it is: its user message becomes the
    // text of a generationFailed error, as what() does for a runtime error.
    const Case cases[] = {
        {"runtime error in a run", [](size_t) { throw std::runtime_error("out of memory"); }, {},
         CorvaneError::generationFailed("out of memory")},
        {"core error in a run", [storage](size_t) { throw storage; }, {},
         CorvaneError::generationFailed(storage.userMessage())},
        {"runtime error in the partial callback", {}, [] { throw std::runtime_error("view gone"); },
         CorvaneError::generationFailed("view gone")},
        {"core error in the partial callback", {}, [storage] { throw storage; },
         CorvaneError::generationFailed(storage.userMessage())},
    };
    for (const Case& c : cases) {
        // Assigned in each round, so the partial-callback cases, whose hook is empty, do not
        // inherit a throwing one.
        runtime->onForward = c.onForward;
        PartialCallback onPartial;
        if (c.onPartial) {
            onPartial = [&c](QString) -> QCoro::Task<> {
                c.onPartial();
                co_return;
            };
        }
        try {
            // 100 bytes and 3 markers make 103 tokens, so 39 are read ahead and the forward hook
            // is sure to run.
            generate(request("", QString(100, 'x'), GenerationPriority::background), {}, onPartial);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const CorvaneError& error) {
            EXPECT_EQ(error, c.expected) << c.name;
        }
    }
}

TEST_F(LocalEngine, AFailingWarmUpIsLoggedAndTheModelStillLoads) {
    runtime->failingWarmUp = true;
    LogCapture log("org.corvane.Corvane.engine");
    runTask(engine->prepare());
    EXPECT_EQ(log.count("info Warm-up skipped: warm-up broke"), 1);
    EXPECT_EQ(log.count("info Model fixture loaded"), 1);
    // The failed warm-up must leave a usable model: this request succeeds and the load count stays
    // at 1.
    EXPECT_EQ(generate(request("s", "u", GenerationPriority::interactive)).text, "Bonjour");
    EXPECT_EQ(runtime->loads, 1);
}

TEST_F(LocalEngine, AStoredPrefixThatNoLongerStartsThePromptIsReadAgain) {
    generate(request(correctionSystem, "un", GenerationPriority::interactive)); // stores the prefix
    {
        std::lock_guard lock(runtime->mutex);
        // The stored ids begin with 1 and the new prompt with 9, so the prefix cannot be reused
        // although the system text is the same.
        runtime->firstId = 9; // the same system text now tokenises differently
    }
    forget();
    const GenerationOutput output = generate(request(correctionSystem, "deux", GenerationPriority::interactive));
    EXPECT_EQ(output.metrics->reusedPromptTokens, 0);
    // The caches hold just what the first chunk added, so nothing from the old prefix was carried
    // over.
    EXPECT_EQ(lastGeneration().cachedBefore, chunks().front()); // read from the first token
}

TEST_F(LocalEngine, APreparedPrefixIsWhatTheFirstInteractiveRequestWithItsSystemPromptStartsFrom) {
    runTask(engine->prepare());
    const auto prefix = int64_t(FakeModelRuntime::tokens(correctionSystem.toStdString(), "~").size()) - 2;
    forget();
    LogCapture log("org.corvane.Corvane.engine");
    // The opening tag also recurs in the later request, but the expected prefix ends at [2] and
    // leaves it out.
    const auto preparation = request(correctionSystem, "<text>\n~\n</text>", GenerationPriority::background);
    runTask(engine->preparePrefix(preparation, {}));
    EXPECT_EQ(chunks(), std::vector<size_t>{size_t(prefix)});
    EXPECT_TRUE(runtime->generations.empty()); // nothing sampled
    EXPECT_EQ(log.count(QStringLiteral("info Model fixture: system prefix of %1 tok stored in ").arg(prefix)),
              1);
    // The second preparation must find the prefix in store and add no forward pass.
    runTask(engine->preparePrefix(preparation, {})); // stored already
    EXPECT_EQ(chunks().size(), 1u);

    const GenerationOutput first =
        generate(request(correctionSystem, "<text>\nJe suis allé\n</text>", GenerationPriority::interactive));
    // The user text differs from the one used in the preparation, so the reuse depends on the
    // system prompt alone.
    EXPECT_EQ(first.metrics->reusedPromptTokens, prefix);
    EXPECT_EQ(lastGeneration().cachedBefore, size_t(prefix));
    EXPECT_EQ(first.text, "Bonjour");
}

TEST_F(LocalEngine, AnInteractiveRequestArrivingDuringAPreparedPrefixRunsAfterItsCurrentChunk) {
    runTask(engine->prepare());
    forget();
    // Several chunks of system prompt, so that the preparation is caught between two of them.
    const QString longSystem = correctionSystem + QString(160, u'.');
    // 40 + 160 bytes of system text plus [1] and [2] give 202 tokens, read as three chunks of 64
    // and one of 10.
    const auto prefix = size_t(longSystem.size()) + 2;
    auto reading = std::make_shared<Gate>();
    auto resume = std::make_shared<Gate>();
    std::atomic<bool> held = false;
    runtime->onForward = [&](size_t) {
        // exchange() lets just the first forward pass stop here. Later passes, including those of
        // the interactive request, run straight through.
        if (!held.exchange(true)) {
            reading->open();
            resume->wait();
        }
    };
    PrioritizingEngine scheduler(engine);
    auto preparation = start(completion(scheduler.preparePrefix(
        request(longSystem, "<text>\n~\n</text>", GenerationPriority::background), {})));
    // The first chunk is now being held, so the interactive request is queued before the
    // preparation can go on to its second.
    reading->wait();
    auto interactive = start(scheduler.generate(
        request(longSystem, "<text>\nIl a mangé\n</text>", GenerationPriority::interactive), {}));
    resume->open();
    spinUntil([&] { return preparation->done && interactive->done; });
    EXPECT_FALSE(preparation->error || interactive->error);
    EXPECT_EQ(interactive->value->text, "Bonjour");
    // One chunk of the preparation, then the interactive request's own prefix; the preparation, run again
    // after it, finds that prefix stored and reads nothing.
    EXPECT_EQ(chunks(), (std::vector<size_t>{64, 64, 64, 64, prefix - 192}));
    // This goes to the engine directly, not through the scheduler, and shows the prefix is still
    // stored after the interruption.
    EXPECT_EQ(generate(request(longSystem, "<text>\nNous\n</text>", GenerationPriority::interactive))
                  .metrics->reusedPromptTokens,
              int64_t(prefix));
}

} // namespace
