/*
 * Keeps the decoded tables in step with the database: follow() empties them when the version
 * SQLite reports has moved, and apply() replays one committed change of this connection.
 */
#include "storage/LearningMirror.h"

#include <SQLiteCpp/Database.h>

namespace corvane {

void LearningMirror::forget() {
    completions.forget();
    mistakes.forget();
    logs.forget();
    cards.forget();
}

void LearningMirror::follow(SQLite::Database& db) {
    // The version moves only with the commits of other connections.
    const qint64 version = db.execAndGet("PRAGMA data_version").getInt64();
    // An empty optional differs from any number, so the first call also forgets.
    if (m_dataVersion != version)
        forget();
    m_dataVersion = version;
}

void LearningMirror::apply(const Change& change) {
    if (change.redactedBelow) {
        completions.updateBelow(*change.redactedBelow, [](CompletionRecord& c) { c = c.redacted(); });
        mistakes.removeBelow(*change.redactedBelow);
        cards.removeBelow(*change.redactedBelow);
    }
    // Before the inserts: removal goes by id text, and a card's new row carries the same id as its
    // old one.
    for (const QByteArray& id : change.replacedCards)
        cards.removeId(id);
    for (const auto& row : change.completions)
        completions.insert(row);
    for (const auto& row : change.mistakes)
        mistakes.insert(row);
    for (const auto& row : change.logs)
        logs.insert(row);
    for (const auto& row : change.cards)
        cards.insert(row);
}

} // namespace corvane
