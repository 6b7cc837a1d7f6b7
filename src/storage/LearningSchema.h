/*
 * Holds the SQL of the learning database as constants: the script that creates the tables, the
 * column lists an existing file is checked against, and the statements for writing, redacting and
 * reading. A change to a table has to be carried through its script, its column list, its INSERT
 * texts and the store's bind and decode code, which rely on the same names and the same
 * placeholder order.
 */
#pragma once

namespace corvane::LearningSchema {

// The texts of the learning database: its one migration and every statement the store runs. Arguments are
// always bound to the "?" placeholders; no statement is ever built from data.

inline constexpr const char* migrationName = "v1-learning-history";

// The columns each table must have for the statements below, space-separated.
struct TableColumns {
    const char* table;
    // Split at single spaces and compared as a set, so the order is free, but a doubled space
    // would add an empty name that no table has.
    const char* columns;
};
// A name listed here but absent from an existing table stops the open. A column the table has
// beyond these is accepted unless an INSERT that leaves it out would fail.
inline constexpr TableColumns tables[] = {
    {"completion",
     "id date mode language target_language input output score_before mistake_count xp challenge "
     "summary_from summary_to"},
    {"mistake", "id completion_id date language category wrong right title detail"},
    {"card", "id created_at source_date language sentence answer options explanation rationales box due_date "
             "lapses last_reviewed_at"},
    {"review_log", "id card_id date is_correct xp"},
};

// Runs once, in the transaction that records the migration. There is no IF NOT EXISTS, so a table
// already present without that record makes the open fail. The TEXT primary keys leave SQLite's
// implicit rowid in place, which the window reads use to order equal dates. No foreign keys are
// declared, so a mistake or a log may outlive the row its id names. Dates are plain numbers;
// options and rationales hold JSON text.
inline constexpr const char* script = "CREATE TABLE completion (\n"
                                      "    id TEXT PRIMARY KEY NOT NULL,\n"
                                      "    date DOUBLE NOT NULL,\n"
                                      "    mode TEXT NOT NULL,\n"
                                      "    language TEXT NOT NULL,\n"
                                      "    target_language TEXT,\n"
                                      "    input TEXT NOT NULL,\n"
                                      "    output TEXT NOT NULL,\n"
                                      "    score_before INTEGER,\n"
                                      "    mistake_count INTEGER NOT NULL,\n"
                                      "    xp INTEGER NOT NULL,\n"
                                      "    challenge BOOLEAN NOT NULL,\n"
                                      "    summary_from TEXT NOT NULL,\n"
                                      "    summary_to TEXT NOT NULL\n"
                                      ");\n"
                                      "CREATE INDEX completion_date ON completion(date);\n"
                                      "\n"
                                      "CREATE TABLE mistake (\n"
                                      "    id TEXT PRIMARY KEY NOT NULL,\n"
                                      "    completion_id TEXT NOT NULL,\n"
                                      "    date DOUBLE NOT NULL,\n"
                                      "    language TEXT NOT NULL,\n"
                                      "    category TEXT NOT NULL,\n"
                                      "    wrong TEXT NOT NULL,\n"
                                      "    right TEXT NOT NULL,\n"
                                      "    title TEXT NOT NULL,\n"
                                      "    detail TEXT NOT NULL\n"
                                      ");\n"
                                      "CREATE INDEX mistake_date ON mistake(date);\n"
                                      "\n"
                                      "CREATE TABLE card (\n"
                                      "    id TEXT PRIMARY KEY NOT NULL,\n"
                                      "    created_at DOUBLE NOT NULL,\n"
                                      "    source_date DOUBLE NOT NULL,\n"
                                      "    language TEXT NOT NULL,\n"
                                      "    sentence TEXT NOT NULL,\n"
                                      "    answer TEXT NOT NULL,\n"
                                      "    options TEXT NOT NULL,\n"
                                      "    explanation TEXT NOT NULL,\n"
                                      "    rationales TEXT NOT NULL,\n"
                                      "    box INTEGER NOT NULL,\n"
                                      "    due_date DOUBLE NOT NULL,\n"
                                      "    lapses INTEGER NOT NULL,\n"
                                      "    last_reviewed_at DOUBLE\n"
                                      ");\n"
                                      "CREATE INDEX card_due ON card(due_date);\n"
                                      "\n"
                                      "CREATE TABLE review_log (\n"
                                      "    id TEXT PRIMARY KEY NOT NULL,\n"
                                      "    card_id TEXT NOT NULL,\n"
                                      "    date DOUBLE NOT NULL,\n"
                                      "    is_correct BOOLEAN NOT NULL,\n"
                                      "    xp INTEGER NOT NULL\n"
                                      ");\n"
                                      "CREATE INDEX review_log_date ON review_log(date);";

// The store binds by position, 1 for id up to 13 for summary_to, so moving a column here means
// renumbering the binds.
inline constexpr const char* completionInsert =
    "INSERT INTO completion (id, date, mode, language, target_language, input, output, score_before,\n"
    "                        mistake_count, xp, challenge, summary_from, summary_to)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

inline constexpr const char* mistakeInsert =
    "INSERT INTO mistake (id, completion_id, date, language, category, wrong, right, title, detail)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

// For cards that must be new: an id already stored violates the primary key and fails the
// transaction.
inline constexpr const char* cardInsert =
    "INSERT INTO card (id, created_at, source_date, language, sentence, answer,\n"
    "    options, explanation, rationales, box, due_date, lapses, last_reviewed_at)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// On an id already stored, SQLite deletes the old row and inserts another with a new rowid. A
// rewritten card therefore moves behind the others of the same created_at: of rows 1, 2 and 3,
// rewriting 1 gives the order 2, 3, 4.
inline constexpr const char* cardReplace =
    "INSERT OR REPLACE INTO card (id, created_at, source_date, language, sentence, answer,\n"
    "    options, explanation, rationales, box, due_date, lapses, last_reviewed_at)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Whether a card of the same key (language, sentence, answer) is stored.
inline constexpr const char* cardKeyStored =
    "SELECT 1 FROM card WHERE language = ? AND sentence = ? AND answer = ? LIMIT 1";

inline constexpr const char* reviewLogInsert =
    "INSERT INTO review_log (id, card_id, date, is_correct, xp) VALUES (?, ?, ?, ?, ?)";

// Blanks the texts and leaves scores, counts and xp. The mirror calls redacted() on the same rows,
// so both must clear the same fields, or a read would change after a reload.
inline constexpr const char* redactCompletions =
    "UPDATE completion SET input = '', output = '', summary_from = '', summary_to = '' WHERE date < ?";
inline constexpr const char* redactMistakes = "DELETE FROM mistake WHERE date < ?";
// Goes by created_at, which is also the key of the mirrored cards, and not by source_date or
// due_date.
inline constexpr const char* redactCards = "DELETE FROM card WHERE created_at < ?";

// Half-open, so adjoining windows share no row. MirroredTable searches its keys by this order and
// would cut wrong windows under another. Dates 10, 20, 20 in rows 1, 2, 3 come back as rows 2, 3,
// 1.
inline constexpr const char* completionWindow =
    "SELECT * FROM completion WHERE date >= ? AND date < ? ORDER BY date DESC, rowid ASC";
inline constexpr const char* mistakeWindow =
    "SELECT * FROM mistake WHERE date >= ? AND date < ? ORDER BY date DESC, rowid ASC";
inline constexpr const char* reviewLogWindow =
    "SELECT * FROM review_log WHERE date >= ? AND date < ? ORDER BY date DESC, rowid ASC";
inline constexpr const char* cardWindow =
    "SELECT * FROM card WHERE created_at >= ? AND created_at < ? ORDER BY created_at DESC, rowid ASC";

// The row a write has just inserted, read back as a window read would return it.
inline constexpr const char* completionRow = "SELECT * FROM completion WHERE rowid = ?";
inline constexpr const char* mistakeRow = "SELECT * FROM mistake WHERE rowid = ?";
inline constexpr const char* reviewLogRow = "SELECT * FROM review_log WHERE rowid = ?";
inline constexpr const char* cardRow = "SELECT * FROM card WHERE rowid = ?";

} // namespace corvane::LearningSchema
