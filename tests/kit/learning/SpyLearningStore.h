/*
 * Lets tests observe how often code under test reads its learning store. Every call is forwarded
 * to a wrapped in-memory store, so data behaves as it does there, while the four query methods
 * first bump counters that a test can inspect. Writes are forwarded uncounted.
 */
#pragma once

#include "kit/app/CorvaneError.h"
#include "kit/learning/InMemoryLearningStore.h"

namespace corvane::test {

// An in-memory store that counts its reads and can be told to fail them.
class SpyLearningStore final : public LearningStore {
public:
    // Public, so a test can fill or query it directly without moving the counters.
    InMemoryLearningStore inner;
    // Total over the four query methods; the next two count subsets of it. One mistakes call and
    // one cards call give 2, 1 and 1.
    int reads = 0;
    int mistakeReads = 0;
    int cardReads = 0;
    bool failsCompletionReads = false;

    QCoro::Task<void> save(CompletionRecord c, QList<MistakeRecord> m, QList<ReviewCard> k) override {
        return inner.save(std::move(c), std::move(m), std::move(k));
    }
    QCoro::Task<void> append(QList<MistakeRecord> m, QList<ReviewCard> k) override {
        return inner.append(std::move(m), std::move(k));
    }
    QCoro::Task<QList<CompletionRecord>> completions(std::optional<QDateTime> from,
                                                     std::optional<QDateTime> to) override {
        // Counted before the failure check, so a failed read still shows up.
        ++reads;
        // This method is not a coroutine, so the exception leaves the call itself rather than
        // waiting for the task to be awaited.
        if (failsCompletionReads)
            throw CorvaneError::storageFailed(QStringLiteral("disk gone"));
        return inner.completions(from, to);
    }
    QCoro::Task<QList<MistakeRecord>> mistakes(std::optional<QDateTime> from,
                                               std::optional<QDateTime> to) override {
        ++reads;
        ++mistakeReads;
        return inner.mistakes(from, to);
    }
    QCoro::Task<QList<ReviewLog>> reviewLogs(std::optional<QDateTime> from,
                                             std::optional<QDateTime> to) override {
        ++reads;
        return inner.reviewLogs(from, to);
    }
    QCoro::Task<QList<ReviewCard>> cards() override {
        ++reads;
        ++cardReads;
        return inner.cards();
    }
    QCoro::Task<QList<ReviewCard>> addNewCards(QList<ReviewCard> cards) override {
        return inner.addNewCards(std::move(cards));
    }
    QCoro::Task<void> save(ReviewCard card, std::optional<ReviewLog> log) override {
        return inner.save(std::move(card), std::move(log));
    }
    QCoro::Task<void> redactHistory(std::optional<QDateTime> before) override {
        return inner.redactHistory(before);
    }
};

} // namespace corvane::test
