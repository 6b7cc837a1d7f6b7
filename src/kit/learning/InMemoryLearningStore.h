#pragma once

#include "kit/learning/LearningStore.h"

#include <QMutex>

namespace corvane {

// The learning history kept in memory for the life of the process: used when the database cannot be
// opened, and by the snapshot tool. Never fails; stores whatever it is given (duplicate ids included).
// A replaced card keeps its place in storage order.
//
// Thread safety: the four lists are guarded by m_mutex; every operation runs under it from start to
// end without suspending, so each call is atomic to every other.
class InMemoryLearningStore final : public LearningStore {
public:
    QCoro::Task<void> save(CompletionRecord completion, QList<MistakeRecord> mistakes,
                           QList<ReviewCard> cards) override;
    QCoro::Task<void> append(QList<MistakeRecord> mistakes, QList<ReviewCard> cards) override;
    QCoro::Task<QList<CompletionRecord>> completions(std::optional<QDateTime> from,
                                                     std::optional<QDateTime> to) override;
    QCoro::Task<QList<MistakeRecord>> mistakes(std::optional<QDateTime> from, std::optional<QDateTime> to) override;
    QCoro::Task<QList<ReviewLog>> reviewLogs(std::optional<QDateTime> from, std::optional<QDateTime> to) override;
    QCoro::Task<QList<ReviewCard>> cards() override;
    QCoro::Task<QList<ReviewCard>> addNewCards(QList<ReviewCard> cards) override;
    QCoro::Task<void> save(ReviewCard card, std::optional<ReviewLog> log) override;
    QCoro::Task<void> redactHistory(std::optional<QDateTime> before) override;

private:
    // Appends the cards whose key is not stored yet and gives them back. Caller holds m_mutex.
    QList<ReviewCard> addIfNew(QList<ReviewCard> cards);

    QMutex m_mutex;
    QList<CompletionRecord> m_completions;
    QList<MistakeRecord> m_mistakes;
    QList<ReviewCard> m_cards;
    QList<ReviewLog> m_logs;
};

} // namespace corvane
