#pragma once

#include "kit/learning/CompletionRecord.h"
#include "kit/learning/MistakeRecord.h"
#include "kit/learning/ReviewCard.h"
#include "kit/learning/ReviewLog.h"
#include "storage/MirroredTable.h"

#include <optional>

namespace SQLite {
class Database;
}

namespace corvane {

// The decoded learning tables, so reads need not decode the file again. Each table is loaded by its first
// read, with the full window, then follows every committed write of the connection. A commit by any other
// connection (another process on the same file) makes it forget every table, so they are read afresh.
//
// Owned by the database thread: only jobs of the database queue touch it.
struct LearningMirror {
    MirroredTable<CompletionRecord> completions;
    MirroredTable<MistakeRecord> mistakes;
    MirroredTable<ReviewLog> logs;
    MirroredTable<ReviewCard> cards;

    // What one write transaction did, applied only once it has committed.
    struct Change {
        QList<MirroredRow<CompletionRecord>> completions;
        QList<MirroredRow<MistakeRecord>> mistakes;
        QList<MirroredRow<ReviewLog>> logs;
        QList<MirroredRow<ReviewCard>> cards;
        QList<QByteArray> replacedCards; // id texts whose row a card write deleted
        std::optional<double> redactedBelow;
    };

    void forget();
    // Forgets every table when another connection has committed since the last call.
    void follow(SQLite::Database& db);
    void apply(const Change& change);

private:
    std::optional<qint64> m_dataVersion;
};

} // namespace corvane
