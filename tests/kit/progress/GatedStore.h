/*
 * Wraps an in-memory learning store so that a test decides when a read of completions or a card
 * save finishes and whether it fails. Both operations wait at their gate first and throw
 * afterwards, which allows a failure to arrive late. Other calls pass straight through to the
 * inner store.
 */
#pragma once

#include "kit/app/CorvaneError.h"
#include "kit/async/AsyncEvent.h"
#include "kit/learning/InMemoryLearningStore.h"

namespace corvane::testing {

// The in-memory store, with reads that wait for the gate set when they start, a read error, and answer
// saves that can fail.
class GatedStore final : public LearningStore {
public:
    // Public so that a test can fill it directly, without meeting a gate or an error.
    std::shared_ptr<InMemoryLearningStore> inner = std::make_shared<InMemoryLearningStore>();
    std::shared_ptr<AsyncEvent> readGate;  // reads started while set wait for it
    std::optional<CorvaneError> readError; // thrown by every read of completions
    std::optional<CorvaneError> cardSaveError;
    std::shared_ptr<AsyncEvent> cardSaveGate;
    // Counts attempts: it rises before the gate and the error, so held and failed saves are
    // included.
    int cardSaves = 0;

    QCoro::Task<void> save(CompletionRecord completion, QList<MistakeRecord> mistakes,
                           QList<ReviewCard> cards) override {
        co_await inner->save(std::move(completion), std::move(mistakes), std::move(cards));
    }
    QCoro::Task<void> append(QList<MistakeRecord> mistakes, QList<ReviewCard> cards) override {
        co_await inner->append(std::move(mistakes), std::move(cards));
    }
    QCoro::Task<QList<CompletionRecord>> completions(std::optional<QDateTime> from,
                                                     std::optional<QDateTime> to) override {
        // Both are copied before waiting. A test can then replace or clear the members for the
        // next read while this one keeps its own gate and its own outcome.
        const auto gate = readGate;
        const auto error = readError;
        if (gate)
            co_await gate->wait();
        if (error)
            throw *error;
        co_return co_await inner->completions(from, to);
    }
    QCoro::Task<QList<MistakeRecord>> mistakes(std::optional<QDateTime> from,
                                               std::optional<QDateTime> to) override {
        co_return co_await inner->mistakes(from, to);
    }
    QCoro::Task<QList<ReviewLog>> reviewLogs(std::optional<QDateTime> from,
                                             std::optional<QDateTime> to) override {
        co_return co_await inner->reviewLogs(from, to);
    }
    QCoro::Task<QList<ReviewCard>> cards() override { co_return co_await inner->cards(); }
    // The gate is copied at the start, but the error is read after the wait. Unlike a read, a held
    // save can still be made to fail or succeed. On an error nothing reaches the inner store.
    QCoro::Task<void> save(ReviewCard card, std::optional<ReviewLog> log) override {
        ++cardSaves;
        const auto gate = cardSaveGate;
        if (gate)
            co_await gate->wait();
        if (cardSaveError)
            throw *cardSaveError;
        co_await inner->save(std::move(card), std::move(log));
    }
    QCoro::Task<QList<ReviewCard>> addNewCards(QList<ReviewCard> cards) override {
        co_return co_await inner->addNewCards(std::move(cards));
    }
    QCoro::Task<void> redactHistory(std::optional<QDateTime> before) override {
        co_await inner->redactHistory(before);
    }
};

} // namespace corvane::testing
