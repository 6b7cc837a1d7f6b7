/*
 * Tests a scheduler that puts interactive requests ahead of background ones on a single model.
 * Interactive requests start at once, even beside each other; a background request waits for them,
 * and among background requests the newest goes first. A background run that has to yield is
 * stopped and later run again, unless it finishes anyway or its caller has cancelled. Each test
 * scripts replies, starts requests, opens gates and delivers the pending resumptions, then reads
 * the order of events from the base engine's log.
 */
#include "kit/async/AsyncEvent.h"
#include "kit/engine/PrioritizingEngine.h"
#include "kit/engine/ScriptedEngine.h"
#include "support/Printers.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// Every run is driven by hand: gates open when the test says so, and posted resumptions are delivered by
// step()/settle(). Nothing depends on time.
class PrioritizingEngineTest : public ::testing::Test {
protected:
    // Must be declared before the engine, which is built from it; members are initialised in
    // declaration order.
    std::shared_ptr<ScriptedEngine> base = std::make_shared<ScriptedEngine>("model-x");
    PrioritizingEngine engine{base};

    // Scripts a reply that is held until the returned gate is set. Replies added under one key are
    // used in turn, so a test adds a second one for a rerun. With finishesDespiteStop the run
    // ignores a stop and ends through its gate.
    std::shared_ptr<AsyncEvent> gated(const QString& key, bool finishesDespiteStop = false) {
        auto gate = std::make_shared<AsyncEvent>();
        ScriptedReply reply = ScriptedReply::gated(gate, key + QStringLiteral(" done"));
        reply.finishesDespiteStop = finishesDespiteStop;
        base->add(key, reply);
        return gate;
    }
    void replies(const QString& key) { base->add(key, ScriptedReply::withText(key + QStringLiteral(" done"))); }

    // The key is also the user prompt, by which the base engine picks its reply. The request
    // begins inside this call, so its first log entry is there before any settle().
    auto run(const QString& key, GenerationPriority priority, std::stop_token stop = {}) {
        return start(engine.generate(GenerationRequest{"system", key, 64, 0.1, priority}, stop));
    }
    auto interactive(const QString& key, std::stop_token stop = {}) {
        return run(key, GenerationPriority::interactive, stop);
    }
    auto background(const QString& key, std::stop_token stop = {}) {
        return run(key, GenerationPriority::background, stop);
    }
};

bool isCancelled(const std::exception& e) {
    return dynamic_cast<const Cancelled*>(&e) != nullptr;
}

} // namespace

TEST_F(PrioritizingEngineTest, BackgroundTakesAFreeModelWithoutWaiting) {
    auto gate = gated("A");
    auto a = background("A");
    // Read before settle(), which shows that a free model is taken without a trip through the
    // queue.
    EXPECT_EQ(base->log(), QStringList{"start A"});
    EXPECT_EQ(engine.waitingCount(), 0);
    gate->set();
    settle();
    ASSERT_TRUE(a->done);
    EXPECT_EQ(a->value->text, QStringLiteral("A done"));
    EXPECT_EQ(engine.modelID(), QStringLiteral("model-x"));
}

TEST_F(PrioritizingEngineTest, WaitingBackgroundRequestsRunNewestFirstAfterTheInteractiveOne) {
    auto gate = gated("I");
    replies("A");
    replies("B");
    auto i = interactive("I");
    auto a = background("A");
    auto b = background("B");
    settle();
    EXPECT_EQ(engine.waitingCount(), 2);
    EXPECT_EQ(base->log(), QStringList{"start I"});
    gate->set();
    settle();
    // B came after A and so runs before it, but neither starts until the interactive request has
    // ended.
    EXPECT_EQ(base->log(), (QStringList{"start I", "end I", "start B", "end B", "start A", "end A"}));
    EXPECT_TRUE(i->done && a->done && b->done);
    EXPECT_EQ(a->value->text, QStringLiteral("A done"));
}

TEST_F(PrioritizingEngineTest, NewerBackgroundStopsTheOlderRunWhichRunsAgainAfterIt) {
    gated("A");
    replies("A"); // the rerun
    replies("B");
    auto a = background("A");
    auto b = background("B");
    settle();
    // B's arrival stops A, which goes back to waiting and uses its second scripted reply once B
    // has ended. A's caller sees just the final result, not the stop.
    EXPECT_EQ(base->log(), (QStringList{"start A", "stop A", "start B", "end B", "start A", "end A"}));
    ASSERT_TRUE(a->done && b->done);
    EXPECT_EQ(a->value->text, QStringLiteral("A done"));
    EXPECT_FALSE(a->error);
}

TEST_F(PrioritizingEngineTest, InteractiveRequestStopsBackgroundWorkWhichRunsAgainAfterward) {
    gated("A");
    replies("A");
    auto gate = gated("I");
    auto a = background("A");
    auto i = interactive("I");
    settle();
    // The interactive request does not wait for the background run to wind down: "start I" comes
    // before "stop A".
    EXPECT_EQ(base->log(), (QStringList{"start A", "start I", "stop A"}));
    gate->set();
    settle();
    EXPECT_EQ(base->log(), (QStringList{"start A", "start I", "stop A", "end I", "start A", "end A"}));
    EXPECT_TRUE(a->done && !a->error);
}

TEST_F(PrioritizingEngineTest, StoppedRunThatFinishesAnywayIsNotRepeated) {
    auto gateA = gated("A", /*finishesDespiteStop=*/true);
    auto gateI = gated("I");
    auto a = background("A");
    auto i = interactive("I");
    gateI->set();
    settle();
    // The interactive request has ended, but A's first run is still held by its own gate and is
    // not started a second time.
    EXPECT_FALSE(a->done);
    gateA->set();
    settle();
    ASSERT_TRUE(a->done);
    EXPECT_EQ(a->value->text, QStringLiteral("A done"));
    // A single "start A" shows that the finished result was used although the run had been asked
    // to stop.
    EXPECT_EQ(base->log(), (QStringList{"start A", "start I", "end I", "end A"}));
}

TEST_F(PrioritizingEngineTest, StoppedRunWhoseCallerIsCancelledEndsWithTheRunsError) {
    gated("A");
    replies("A");
    auto gateI = gated("I");
    std::stop_source caller;
    auto a = background("A", caller.get_token());
    auto i = interactive("I");
    // A now has two reasons to stop, the interactive request and its own caller. The caller's
    // decides: A is not queued again, and the spare reply scripted for it stays unused.
    caller.request_stop();
    settle();
    gateI->set();
    settle();
    ASSERT_TRUE(a->done);
    EXPECT_TRUE(a->failedWith(isCancelled));
    EXPECT_EQ(base->log(), (QStringList{"start A", "start I", "stop A", "end I"}));
}

TEST_F(PrioritizingEngineTest, CancelledWhileWaitingLeavesTheQueue) {
    auto gate = gated("I");
    replies("A");
    replies("B");
    std::stop_source caller;
    auto i = interactive("I");
    auto a = background("A");
    auto b = background("B", caller.get_token());
    EXPECT_EQ(engine.waitingCount(), 2);
    // Cancelling wakes the waiting request and removes it while the model is still busy, so B ends
    // before the gate opens and the count falls from 2 to 1.
    caller.request_stop();
    settle();
    ASSERT_TRUE(b->done);
    EXPECT_TRUE(b->failedWith(isCancelled));
    EXPECT_EQ(engine.waitingCount(), 1);
    gate->set();
    settle();
    EXPECT_EQ(base->log(), (QStringList{"start I", "end I", "start A", "end A"}));

    std::stop_source already;
    already.request_stop();
    // A token stopped beforehand fails the request within the call, without settle() and without
    // reaching the base engine, which has no reply for "late".
    auto late = background("late", already.get_token());
    EXPECT_TRUE(late->done && late->failedWith(isCancelled));
}

TEST_F(PrioritizingEngineTest, HandedTheModelAfterCancellationPassesItOn) {
    auto gate = gated("I");
    replies("A");
    replies("B");
    std::stop_source caller;
    auto i = interactive("I");
    auto a = background("A");
    auto b = background("B", caller.get_token());
    gate->set();
    step(); // the interactive request ends and hands the model to B, whose resumption is still pending
    EXPECT_TRUE(i->done);
    // B has already left the queue, so the one still waiting is A.
    EXPECT_EQ(engine.waitingCount(), 1);
    caller.request_stop();
    settle();
    // B owns the model when it finds itself cancelled, so it must hand it on before failing;
    // otherwise A would wait forever. The log has no "start B".
    EXPECT_TRUE(b->failedWith(isCancelled));
    EXPECT_TRUE(a->done && !a->error);
    EXPECT_EQ(base->log(), (QStringList{"start I", "end I", "start A", "end A"}));
}

TEST_F(PrioritizingEngineTest, AdmittedRequestGivesTheModelBackToALateInteractiveOne) {
    auto gate1 = gated("I1");
    auto gate2 = gated("I2");
    replies("A");
    auto i1 = interactive("I1");
    auto a = background("A");
    gate1->set();
    step(); // A is admitted but has not resumed yet
    // Arrives in the gap between A's admission and its resumption. A has to check again when it
    // resumes, or it would run beside the interactive request.
    auto i2 = interactive("I2");
    settle();
    EXPECT_EQ(base->log(), (QStringList{"start I1", "end I1", "start I2"}));
    // A went back into the queue without ever starting, so there is no run to stop or repeat.
    EXPECT_EQ(engine.waitingCount(), 1);
    gate2->set();
    settle();
    EXPECT_EQ(base->log(), (QStringList{"start I1", "end I1", "start I2", "end I2", "start A", "end A"}));
}

TEST_F(PrioritizingEngineTest, BackgroundWaitsUntilEveryOverlappingInteractiveRequestHasEnded) {
    auto gate1 = gated("I1");
    auto gate2 = gated("I2");
    replies("A");
    auto i1 = interactive("I1");
    auto i2 = interactive("I2");
    auto a = background("A");
    gate1->set();
    settle();
    // One interactive request is still running. The model becomes free for background work when
    // the last of them ends, not the first.
    EXPECT_FALSE(a->done);
    EXPECT_EQ(base->log(), (QStringList{"start I1", "start I2", "end I1"}));
    gate2->set();
    settle();
    EXPECT_TRUE(a->done);
}

TEST_F(PrioritizingEngineTest, FailingInteractiveRequestStillHandsTheModelOver) {
    auto gate = std::make_shared<AsyncEvent>();
    ScriptedReply failing = ScriptedReply::failing(CorvaneError::generationFailed("boom"));
    failing.gate = gate;
    base->add("I", failing);
    replies("A");
    auto i = interactive("I");
    auto a = background("A");
    auto wasPrepared = base->prepareCount();
    runTask(engine.prepare()); // reaches the base engine at once, even with a request waiting
    EXPECT_EQ(base->prepareCount(), wasPrepared + 1);
    gate->set();
    settle();
    // The caller gets the base engine's own error with its kind intact.
    EXPECT_TRUE(i->failedWith([](const std::exception& e) {
        auto* error = dynamic_cast<const CorvaneError*>(&e);
        return error && error->kind() == CorvaneError::Kind::generationFailed;
    }));
    // A finishes only if the failing request releases the model on its error path too.
    EXPECT_TRUE(a->done && !a->error);
}

TEST(ScriptedEngine, StreamsPartialsAndRecordsCalls) {
    ScriptedEngine engine;
    engine.add(ScriptedReply::streamed({"a", "a b"}, "a b c"));
    QStringList seen;
    // The callback holds a reference to the local list, which is valid because runTask returns the
    // output, and so finishes the request, within this statement.
    const auto output = runTask(engine.generate(
        GenerationRequest{"s", "u", 64, 0.1, GenerationPriority::interactive}, {},
        [&seen](QString text) -> QCoro::Task<> {
            seen.append(text);
            co_return;
        }));
    EXPECT_EQ(output, (GenerationOutput{"a b c", std::nullopt}));
    // The final text arrives as the result and is not repeated to the callback.
    EXPECT_EQ(seen, (QStringList{"a", "a b"}));
    ASSERT_EQ(engine.calls().size(), 1);
    EXPECT_TRUE(engine.calls().first().hadPartialCallback);
    EXPECT_THROW(runTask(engine.generate(GenerationRequest{}, {})), CorvaneError); // nothing scripted
}

TEST(GenerationValues, MetricsAndOutputs) {
    // 40 tokens in 2.0 seconds give 20 per second; a duration of zero gives 0 instead of a
    // division by zero.
    EXPECT_EQ((GenerationMetrics{10, 0, 40, 0.5, 2.0}).tokensPerSecond(), 20.0);
    EXPECT_EQ((GenerationMetrics{10, 0, 40, 0.5, 0.0}).tokensPerSecond(), 0.0);
    // Metrics that are all zero still differ from having no metrics.
    EXPECT_NE((GenerationOutput{"x", GenerationMetrics{}}), (GenerationOutput{"x", std::nullopt}));
    EXPECT_EQ((GenerationOutput{"x", std::nullopt}), (GenerationOutput{"x", std::nullopt}));
}
