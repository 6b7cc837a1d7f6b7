#pragma once

#include "kit/learning/CompletionRecord.h"
#include "kit/learning/MistakeRecord.h"
#include "kit/learning/ReviewCard.h"
#include "kit/learning/ReviewLog.h"

#include <QCoroTask>
#include <QList>
#include <optional>

namespace corvane {

// The persistence seam of the learning history. Windowed reads keep the records whose date lies in
// [from, to) (an absent bound does not limit), newest first, records of equal date in the order they
// were stored. Every list returned is the caller's own copy. A failing operation throws
// CorvaneError::storageFailed and changes nothing; each write is one unit.
class LearningStore {
public:
    virtual ~LearningStore() = default;

    // Ends the store before its last holder lets it go: what was asked of it runs to its end, the file is
    // closed, and what is asked after fails. The application's end calls it, because a request whose
    // coroutine was suspended when the event loop stopped is never resumed and keeps the store alive.
    virtual void close() {}

    // A new use: the completion, its mistakes and the cards made from it, all new ids.
    virtual QCoro::Task<void> save(CompletionRecord completion, QList<MistakeRecord> mistakes,
                                   QList<ReviewCard> cards) = 0;
    // Mistakes and new cards of a completion that is already stored.
    virtual QCoro::Task<void> append(QList<MistakeRecord> mistakes, QList<ReviewCard> cards) = 0;
    virtual QCoro::Task<QList<CompletionRecord>> completions(std::optional<QDateTime> from,
                                                             std::optional<QDateTime> to) = 0;
    virtual QCoro::Task<QList<MistakeRecord>> mistakes(std::optional<QDateTime> from,
                                                       std::optional<QDateTime> to) = 0;
    virtual QCoro::Task<QList<ReviewLog>> reviewLogs(std::optional<QDateTime> from,
                                                     std::optional<QDateTime> to) = 0;
    // Every card, the most recently created first.
    virtual QCoro::Task<QList<ReviewCard>> cards() = 0;
    // Stores, as one unit, each card whose key (language, sentence, answer) no stored card and no earlier
    // card of the list has; returns those stored, in order. Choosing and storing are one step, so
    // overlapping calls never store the same key twice.
    virtual QCoro::Task<QList<ReviewCard>> addNewCards(QList<ReviewCard> cards) = 0;
    // Adds the card or replaces the stored one of the same id, with the log of an answer when given.
    virtual QCoro::Task<void> save(ReviewCard card, std::optional<ReviewLog> log) = 0;
    // Blanks the texts of completions dated before the cut-off and deletes older mistakes and cards
    // (all of them without a cut-off). Review logs are never touched.
    virtual QCoro::Task<void> redactHistory(std::optional<QDateTime> before) = 0;
};

} // namespace corvane
