#pragma once

#include "kit/learning/LearningStore.h"

#include <memory>

namespace corvane {

class DatabaseQueue;
struct LearningMirror;

// The learning history in the SQLite database "corvane.sqlite". Every statement runs on one connection
// owned by one worker thread, in the order the operations were called; each write is one transaction,
// so a failed write leaves nothing of itself behind. Results resume on the awaiting coroutine's thread,
// which must run a Qt event loop. Every failure is CorvaneError::storageFailed.
//
// A card saved again takes a new row, so it comes after the other cards of its creation instant.
//
// Reads are served from a mirror of the decoded rows kept on the database thread (see LearningMirror):
// filled in the background on opening, changed only by committed writes, and read afresh whenever another
// connection has written to the file.
class SQLiteLearningStore final : public LearningStore {
public:
    // Creates the parent folder and the file when missing, opens it and migrates it; throws
    // storageFailed when that fails. A file that is not a database is left untouched.
    explicit SQLiteLearningStore(const QString& path);
    // A throwaway store on an unnamed in-memory database.
    static std::shared_ptr<SQLiteLearningStore> inMemory();
    ~SQLiteLearningStore() override;

    void close() override;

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
    struct InMemoryTag {};
    SQLiteLearningStore(const QString& path, InMemoryTag);
    // Reads the history into the mirror on the database thread, ahead of the first operation.
    void warmUp();

    // Declared first so it outlives the queue, whose worker thread alone touches it.
    std::unique_ptr<LearningMirror> m_mirror;
    std::unique_ptr<DatabaseQueue> m_queue;
};

} // namespace corvane
