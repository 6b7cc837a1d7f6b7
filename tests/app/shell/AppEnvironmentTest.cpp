/*
 * Checks how an AppEnvironment built from fake services picks its store and carries history
 * redaction to it. One test makes the store fail and expects an in-memory one instead, another
 * flips the detection setting under a live detector. The last swaps in a recording store and a
 * counting progress port, both still held by the test, and reads their tallies after each call.
 * Asynchronous calls go through runTask, which also lets their exceptions reach the expectations.
 */
#include "ShellFixtures.h"
#include "kit/support/RunTask.h"
#include "shell/SwitchableDetector.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::FakeServices;
using testing::LogCapture;
using testing::runTask;

// Records the cut-offs it is asked to redact before, and fails when told to.
class RedactionStore final : public LearningStore {
public:
    // A nullopt entry is a call without a cut-off, as clearHistory makes, while applyRetention
    // leaves a dated one.
    QList<std::optional<QDateTime>> redactions;
    bool fails = false;

    QCoro::Task<void> save(CompletionRecord, QList<MistakeRecord>, QList<ReviewCard>) override { co_return; }
    QCoro::Task<void> append(QList<MistakeRecord>, QList<ReviewCard>) override { co_return; }
    QCoro::Task<QList<CompletionRecord>> completions(std::optional<QDateTime>,
                                                     std::optional<QDateTime>) override {
        co_return {};
    }
    QCoro::Task<QList<MistakeRecord>> mistakes(std::optional<QDateTime>, std::optional<QDateTime>) override {
        co_return {};
    }
    QCoro::Task<QList<ReviewLog>> reviewLogs(std::optional<QDateTime>, std::optional<QDateTime>) override {
        co_return {};
    }
    QCoro::Task<QList<ReviewCard>> cards() override { co_return {}; }
    QCoro::Task<QList<ReviewCard>> addNewCards(QList<ReviewCard>) override { co_return {}; }
    QCoro::Task<void> save(ReviewCard, std::optional<ReviewLog>) override { co_return; }
    QCoro::Task<void> redactHistory(std::optional<QDateTime> before) override {
        // Thrown before the append, so a failed call leaves no entry and the list counts just the
        // redactions that went through.
        if (fails)
            throw CorvaneError::storageFailed(QStringLiteral("disk I/O error"));
        redactions.append(before);
        co_return;
    }
};

// Counts loads and drops so a test can tell whether clearing the history also reached the progress
// side. The other calls do nothing and leave no trace.
class CountingProgress final : public ProgressPort {
public:
    int loads = 0;
    int drops = 0;
    QCoro::Task<> load() override {
        ++loads;
        co_return;
    }
    QCoro::Task<> reviewLevelsIfDue(QDateTime, Calendar) override { co_return; }
    void startReview() override {}
    void refresh() override {}
    void dropReview() override { ++drops; }
};

TEST(AppEnvironmentTest, AnUnreadableDatabaseFallsBackToMemory) {
    FakeServices services;
    services.storeFails = true;
    // Capture has to start before the environment is built, because the fallback is logged during
    // that step.
    LogCapture log;
    auto environment = services.environment();
    EXPECT_FALSE(environment->isStoragePersistent);
    EXPECT_NE(environment->store, services.store);
    EXPECT_EQ(log.lines().filter("Database unavailable, progress kept in memory: ").size(), 1);
    // The session and the recorder work over the memory store.
    EXPECT_EQ(environment->recorder->store(), environment->store);
}

TEST(AppEnvironmentTest, LanguageDetectionFollowsTheStoredSwitchAtEveryCall) {
    FakeServices services;
    auto base = std::make_shared<testing::CountingDetector>();
    SwitchableDetector detector(base, services.settingsStore);
    EXPECT_EQ(detector.detect(u"Hello there"), Language::english);
    // Written straight to the store, past the settings object, so the detector must read the
    // switch again at each call to notice it.
    services.settingsStore->set(QStringLiteral("detectsLanguage"), false);
    EXPECT_EQ(detector.detect(u"Hello there"), std::nullopt);
    // Two detections but one call to the base: with the switch off, the base detector is not
    // asked.
    EXPECT_EQ(base->calls, 1);
    // Through the settings object, as the settings window changes it.
    auto environment = services.environment();
    environment->settings->setDetectsLanguage(true);
    EXPECT_EQ(detector.detect(u"Hello there"), Language::english);
}

TEST(AppEnvironmentTest, RetentionAndClearingReachTheStore) {
    FakeServices services;
    auto store = std::make_shared<RedactionStore>();
    auto progress = std::make_shared<CountingProgress>();
    services.store = store;
    auto parts = services.parts();
    // The factory hands out the test's own object, so the counters read below are those of the
    // port the environment uses.
    parts.progress = [progress] { return progress; };
    AppEnvironment environment(services.paths(), services.settingsStore, parts);

    const QDateTime now(QDate(2026, 3, 31), QTime(10, 0), QTimeZone::systemTimeZone());
    runTask(environment.applyRetention(now));
    ASSERT_EQ(store->redactions.size(), 1);
    // Thirty days back from 31 March is 1 March at the same local time. One calendar month back
    // would give 28 February instead.
    EXPECT_EQ(store->redactions[0], QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::systemTimeZone()));
    environment.settings->setHistoryRetention(HistoryRetention::forever_);
    runTask(environment.applyRetention(now));
    // Keeping history forever makes no call to the store, so the count stays at 1.
    EXPECT_EQ(store->redactions.size(), 1);

    runTask(environment.clearHistory());
    EXPECT_EQ(store->redactions.last(), std::nullopt);
    EXPECT_EQ(progress->drops, 1);
    EXPECT_EQ(progress->loads, 1);

    // Failures: retention only logs; clearing logs, rethrows and leaves the review alone.
    store->fails = true;
    LogCapture log;
    // Back to a finite retention, since with forever the store would not be called and its failure
    // would not show.
    environment.settings->setHistoryRetention(HistoryRetention::days90);
    runTask(environment.applyRetention(now));
    EXPECT_THROW(runTask(environment.clearHistory()), CorvaneError);
    // Still 1 from the successful clearing above: the review is dropped only once the store has
    // redacted.
    EXPECT_EQ(progress->drops, 1);
    EXPECT_EQ(log.lines().filter("Retention not applied").size(), 1);
    EXPECT_EQ(log.lines().filter("History not cleared").size(), 1);
}

} // namespace
} // namespace corvane
