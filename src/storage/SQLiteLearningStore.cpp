/*
 * Stores completions, mistakes, review cards and review logs in SQLite and answers reads from
 * decoded copies in memory. Opening checks and migrates the file on the queue's thread, then
 * queues a job that loads the copies. A write runs as one transaction, reads each inserted row
 * back through the decoder and hands the rows to the mirror after the commit. A read first drops
 * the copies if another connection has committed, loads its table if needed and cuts the asked
 * window from it. The mirror is touched in queue jobs alone, so it needs no lock.
 */
#include "storage/SQLiteLearningStore.h"

#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "kit/learning/RecordEncoding.h"
#include "storage/DatabaseQueue.h"
#include "storage/LearningMirror.h"
#include "storage/LearningSchema.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <limits>
#include <sqlite3.h>

namespace corvane {

namespace {

using SQLite::Database;
using SQLite::Statement;

// ---- Opening -------------------------------------------------------------------------------------------

// How long a statement waits for another connection's write lock (another instance, a backup tool, the
// sqlite3 shell) before it fails.
constexpr int busyTimeoutMs = 5000;

// SQLite quietly opens a file it may not write read-only: every save would fail later, and the first read
// of the file would leave a shared-memory file behind that keeps it unwritable. Checked before any read.
void refuseReadOnlyFile(Database& db) {
    // The call gives 1 for read-only, 0 for writable and -1 for an unknown database name; an
    // in-memory database gives 0 and passes.
    if (sqlite3_db_readonly(db.getHandle(), "main") == 1)
        throw CorvaneError::storageFailed(QStringLiteral("The database file cannot be written"));
}

// A database a newer version has migrated (a migration this version does not know, a table it cannot fill)
// would open and then refuse every save. Checked with reads only, so the file stays as it is.
void refuseUnknownSchema(Database& db) {
    // A new file has no such table yet, and there is nothing to compare.
    if (!db.tableExists("schema_migrations"))
        return;
    Statement applied(db, "SELECT identifier FROM schema_migrations");
    while (applied.executeStep()) {
        const std::string identifier = applied.getColumn(0).getString();
        if (identifier != LearningSchema::migrationName)
            throw CorvaneError::storageFailed(
                QStringLiteral("The database was written by a newer version (migration %1)")
                    .arg(QString::fromStdString(identifier)));
    }
    // Even with a known migration name the columns are compared, since the tables may have been
    // altered without a new entry.
    for (const LearningSchema::TableColumns& table : LearningSchema::tables) {
        if (!db.tableExists(table.table))
            continue; // created by the migration below, or its failure says why
        // Starts with the names the statements need; each one found is struck out, so what is left
        // at the end is missing.
        QSet<QString> expected;
        for (const QString& column : QString::fromLatin1(table.columns).split(QLatin1Char(' ')))
            expected.insert(column);
        Statement info(db, std::string("PRAGMA table_info(") + table.table + ")");
        while (info.executeStep()) {
            const QString column = QString::fromStdString(info.getColumn("name").getString());
            // True for a column that must have a value but gets none from the INSERT texts. An
            // added "note TEXT NOT NULL" is refused, while "note TEXT", or the same with a
            // default, passes.
            const bool required = info.getColumn("notnull").getInt() != 0 &&
                                  info.getColumn("dflt_value").isNull() && info.getColumn("pk").getInt() == 0;
            // remove() has to come first in the condition: with the operands swapped, a nullable
            // column such as target_language would never be struck out and would be reported
            // missing.
            if (!expected.remove(column) && required)
                throw CorvaneError::storageFailed(
                    QStringLiteral("The database was written by a newer version (column %1.%2)")
                        .arg(QLatin1String(table.table), column));
        }
        // Names one missing column, whichever the set yields first, even if several are gone.
        if (!expected.isEmpty())
            throw CorvaneError::storageFailed(
                QStringLiteral("The database has an unknown layout (no column %1.%2)")
                    .arg(QLatin1String(table.table), *expected.cbegin()));
    }
}

// Checks that the file is one this version can write, then records, in the database itself, which named
// migrations already ran.
void migrate(Database& db) {
    // Set first, so that the checks and the journal switch below wait for a lock too.
    db.setBusyTimeout(busyTimeoutMs);
    refuseReadOnlyFile(db);
    refuseUnknownSchema(db);
    // Comes after the checks because it may change the file, and before the transaction because
    // SQLite cannot enter WAL mode inside one. An in-memory database keeps its own journal mode
    // without an error.
    db.exec("PRAGMA journal_mode=WAL");
    // A commit reaches the write-ahead log without waiting for the disk; the log is synced at each
    // checkpoint. A crash of the application loses nothing; a power cut may lose the last commits, never
    // the file's consistency.
    db.exec("PRAGMA synchronous=NORMAL");
    // Two processes may open a new file at once. The second waits here for the first to commit,
    // then counts 1 below and skips the script.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    // Must exist before the next statement is prepared, as SQLite resolves table names while
    // preparing.
    db.exec("CREATE TABLE IF NOT EXISTS schema_migrations (identifier TEXT PRIMARY KEY NOT NULL)");
    Statement applied(db, "SELECT COUNT(*) FROM schema_migrations WHERE identifier = ?");
    applied.bind(1, LearningSchema::migrationName);
    applied.executeStep();
    // Tables and record are written in the same transaction, so a script that fails halfway leaves
    // neither, and the next open starts over.
    if (applied.getColumn(0).getInt64() == 0) {
        db.exec(LearningSchema::script);
        Statement record(db, "INSERT INTO schema_migrations (identifier) VALUES (?)");
        record.bind(1, LearningSchema::migrationName);
        record.exec();
    }
    transaction.commit();
}

// Makes a failed open reach the caller as a CorvaneError, whatever standard exception caused it.
std::unique_ptr<DatabaseQueue> openQueue(const QString& path) {
    try {
        return std::make_unique<DatabaseQueue>(path, migrate);
    } catch (const CorvaneError&) {
        // Caught ahead of std::exception, which would match it too and wrap a finished message a
        // second time.
        throw;
    } catch (const std::exception& e) {
        throw CorvaneError::storageFailed(QString::fromUtf8(e.what()));
    }
}

// ---- Encoding ------------------------------------------------------------------------------------------

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Null and empty strings are both stored as empty text, not NULL, so NOT NULL columns accept them.
// bind() copies the bytes, so the temporary may go at the end of the line.
void bindText(Statement& s, int index, const QString& text) {
    s.bind(index, utf8(text));
}

// Compact JSON for a single TEXT column; json() parses it again on reading.
QString jsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}
QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Indices follow the column order of mistakeInsert. A duplicate id makes exec() throw, which rolls
// back the caller's whole transaction.
void insert(const MistakeRecord& m, Database& db) {
    Statement s(db, LearningSchema::mistakeInsert);
    bindText(s, 1, uuidText(m.id));
    bindText(s, 2, uuidText(m.completionID));
    s.bind(3, referenceSeconds(m.date));
    bindText(s, 4, rawValue(m.language));
    bindText(s, 5, rawValue(m.category));
    bindText(s, 6, m.wrong);
    bindText(s, 7, m.right);
    bindText(s, 8, m.title);
    bindText(s, 9, m.detail);
    s.exec();
}

// Both statements list the same 13 columns, so one set of binds serves them. They differ on an id
// already stored: without `replacing` it is an error, with it the old row gives way.
void write(const ReviewCard& c, Database& db, bool replacing) {
    Statement s(db, replacing ? LearningSchema::cardReplace : LearningSchema::cardInsert);
    bindText(s, 1, uuidText(c.id));
    s.bind(2, referenceSeconds(c.createdAt));
    s.bind(3, referenceSeconds(c.sourceDate));
    bindText(s, 4, rawValue(c.language));
    bindText(s, 5, c.sentence);
    bindText(s, 6, c.answer);
    bindText(s, 7, jsonText(QJsonArray::fromStringList(c.options)));
    bindText(s, 8, c.explanation);
    bindText(s, 9, jsonText(stringObject(c.rationales)));
    // The cast selects the int64_t overload of bind() whatever integer type the field has.
    s.bind(10, int64_t(c.box));
    s.bind(11, referenceSeconds(c.dueDate));
    s.bind(12, int64_t(c.lapses));
    // bind() with an index alone binds NULL, which reads back as a card never reviewed.
    if (c.lastReviewedAt)
        s.bind(13, referenceSeconds(*c.lastReviewedAt));
    else
        s.bind(13);
    s.exec();
}

void insert(const CompletionRecord& c, Database& db) {
    Statement s(db, LearningSchema::completionInsert);
    bindText(s, 1, uuidText(c.id));
    s.bind(2, referenceSeconds(c.date));
    bindText(s, 3, rawValue(c.mode));
    bindText(s, 4, rawValue(c.language));
    // NULL for no target language. The decoder turns it, and a language it does not know, into an
    // empty optional.
    if (c.targetLanguage)
        bindText(s, 5, rawValue(*c.targetLanguage));
    else
        s.bind(5);
    bindText(s, 6, c.input);
    bindText(s, 7, c.output);
    // NULL keeps an absent score apart from a score of 0.
    if (c.scoreBefore)
        s.bind(8, int64_t(*c.scoreBefore));
    else
        s.bind(8);
    s.bind(9, int64_t(c.mistakeCount));
    s.bind(10, int64_t(c.xp));
    // Stored as 1 or 0; the decoder takes any other number for true as well.
    s.bind(11, c.challenge ? 1 : 0);
    bindText(s, 12, c.summaryFrom);
    bindText(s, 13, c.summaryTo);
    s.exec();
}

void insert(const ReviewLog& log, Database& db) {
    Statement s(db, LearningSchema::reviewLogInsert);
    bindText(s, 1, uuidText(log.id));
    bindText(s, 2, uuidText(log.cardID));
    s.bind(3, referenceSeconds(log.date));
    s.bind(4, log.isCorrect ? 1 : 0);
    s.bind(5, int64_t(log.xp));
    s.exec();
}

// ---- Decoding ------------------------------------------------------------------------------------------

// Columns are read by name; the indices are looked up once per read.

// The column's bytes as SQLite holds them, without a copy or a length scan.
QByteArrayView bytes(Statement& s, int column) {
    // getText() goes before getBytes(): it may convert the value to text, and the length must be
    // that of the converted form. A NULL column gives an empty view. The view points into SQLite's
    // memory and is valid until the statement steps, resets or ends, so whoever keeps the bytes
    // must copy them.
    const SQLite::Column value = s.getColumn(column);
    const char* data = value.getText();
    return QByteArrayView(data, value.getBytes());
}

// Copies into a QString, so the result outlives the row; NULL becomes an empty string.
QString text(Statement& s, int column) {
    return QString::fromUtf8(bytes(s, column));
}

std::optional<double> number(Statement& s, int column) {
    // getDouble() would turn NULL into 0.0, which is a real point in time here.
    if (s.isColumnNull(column))
        return std::nullopt;
    return s.getColumn(column).getDouble();
}

// Raw values and UUID texts are ASCII: read them straight from the bytes.
template <typename E> std::optional<E> rawEnum(Statement& s, int column) {
    // NULL and a text without a matching case give the same empty result. The decoder decides what
    // follows: a row without a known mode or language is dropped, an unknown mistake category gets
    // a fallback.
    if (s.isColumnNull(column))
        return std::nullopt;
    const QByteArrayView raw = bytes(s, column);
    for (const auto& c : RawEnumCases<E>::cases)
        if (QStringView(c.raw) == QLatin1StringView(raw.data(), raw.size()))
            return c.value;
    return std::nullopt;
}

std::optional<QUuid> uuid(Statement& s, int column) {
    const QByteArrayView raw = bytes(s, column);
    return uuidFromText(QLatin1StringView(raw.data(), raw.size()));
}

// Empty for NULL and for a number the conversion cannot turn into a date.
std::optional<QDateTime> instant(Statement& s, int column) {
    const auto seconds = number(s, column);
    return seconds ? instantFromReferenceSeconds(*seconds) : std::nullopt;
}

// Built once per statement, before the first row. getColumnIndex() throws for a name the result
// lacks, so a wrong layout fails the read as a whole instead of yielding half-filled records.
struct CompletionDecoder {
    int id, date, mode, language, target, input, output, score, mistakes, xp, challenge, from, to;
    explicit CompletionDecoder(Statement& s)
        : id(s.getColumnIndex("id")), date(s.getColumnIndex("date")), mode(s.getColumnIndex("mode")),
          language(s.getColumnIndex("language")), target(s.getColumnIndex("target_language")),
          input(s.getColumnIndex("input")), output(s.getColumnIndex("output")),
          score(s.getColumnIndex("score_before")), mistakes(s.getColumnIndex("mistake_count")),
          xp(s.getColumnIndex("xp")), challenge(s.getColumnIndex("challenge")),
          from(s.getColumnIndex("summary_from")), to(s.getColumnIndex("summary_to")) {}

    // Identity, date, mode and language are needed; a row lacking one is left out. Other columns
    // fall back to an empty value or zero, so one odd field does not hide a completion.
    std::optional<CompletionRecord> operator()(Statement& s) const {
        const auto recordID = uuid(s, id);
        const auto recordDate = instant(s, date);
        const auto recordMode = rawEnum<WritingMode>(s, mode);
        const auto recordLanguage = rawEnum<Language>(s, language);
        if (!recordID || !recordDate || !recordMode || !recordLanguage)
            return std::nullopt;
        // Checked for NULL first, since getInt64() would report a missing score as 0.
        std::optional<qint64> scoreBefore;
        if (!s.isColumnNull(score))
            scoreBefore = s.getColumn(score).getInt64();
        return CompletionRecord{*recordID,
                                *recordDate,
                                *recordMode,
                                *recordLanguage,
                                rawEnum<Language>(s, target),
                                text(s, input),
                                text(s, output),
                                scoreBefore,
                                s.getColumn(mistakes).getInt64(),
                                s.getColumn(xp).getInt64(),
                                s.getColumn(challenge).getInt64() != 0,
                                text(s, from),
                                text(s, to)};
    }
};

struct MistakeDecoder {
    int id, completion, date, language, category, wrong, right, title, detail;
    explicit MistakeDecoder(Statement& s)
        : id(s.getColumnIndex("id")), completion(s.getColumnIndex("completion_id")),
          date(s.getColumnIndex("date")), language(s.getColumnIndex("language")),
          category(s.getColumnIndex("category")), wrong(s.getColumnIndex("wrong")),
          right(s.getColumnIndex("right")), title(s.getColumnIndex("title")),
          detail(s.getColumnIndex("detail")) {}

    // Needs a readable completion id but does not look for the completion itself.
    std::optional<MistakeRecord> operator()(Statement& s) const {
        const auto recordID = uuid(s, id);
        const auto completionID = uuid(s, completion);
        const auto recordDate = instant(s, date);
        const auto recordLanguage = rawEnum<Language>(s, language);
        if (!recordID || !completionID || !recordDate || !recordLanguage)
            return std::nullopt;
        // A category this code does not know becomes `other`, so the mistake still shows up.
        return MistakeRecord{*recordID,
                             *completionID,
                             *recordDate,
                             *recordLanguage,
                             rawEnum<MistakeCategory>(s, category).value_or(MistakeCategory::other),
                             text(s, wrong),
                             text(s, right),
                             text(s, title),
                             text(s, detail)};
    }
};

struct ReviewLogDecoder {
    int id, card, date, correct, xp;
    explicit ReviewLogDecoder(Statement& s)
        : id(s.getColumnIndex("id")), card(s.getColumnIndex("card_id")), date(s.getColumnIndex("date")),
          correct(s.getColumnIndex("is_correct")), xp(s.getColumnIndex("xp")) {}

    // Both ids and the date must be readable; a correct answer is any nonzero number.
    std::optional<ReviewLog> operator()(Statement& s) const {
        const auto recordID = uuid(s, id);
        const auto cardID = uuid(s, card);
        const auto recordDate = instant(s, date);
        if (!recordID || !cardID || !recordDate)
            return std::nullopt;
        return ReviewLog{*recordID, *cardID, *recordDate, s.getColumn(correct).getInt64() != 0,
                         s.getColumn(xp).getInt64()};
    }
};

// ["a","b"] gives an array and {"a":"b"} an object. Text that does not parse leaves a null
// document, which is neither, so the result is empty. The caller checks the type of the elements.
std::optional<QJsonValue> json(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray())
        return QJsonValue(document.array());
    if (document.isObject())
        return QJsonValue(document.object());
    return std::nullopt;
}

struct CardDecoder {
    int id, created, source, language, sentence, answer, options, explanation, rationales, box, due, lapses,
        reviewed;
    explicit CardDecoder(Statement& s)
        : id(s.getColumnIndex("id")), created(s.getColumnIndex("created_at")),
          source(s.getColumnIndex("source_date")), language(s.getColumnIndex("language")),
          sentence(s.getColumnIndex("sentence")), answer(s.getColumnIndex("answer")),
          options(s.getColumnIndex("options")), explanation(s.getColumnIndex("explanation")),
          rationales(s.getColumnIndex("rationales")), box(s.getColumnIndex("box")),
          due(s.getColumnIndex("due_date")), lapses(s.getColumnIndex("lapses")),
          reviewed(s.getColumnIndex("last_reviewed_at")) {}

    // Wraps decode() to log a dropped card, which the other decoders do not do for their rows.
    std::optional<ReviewCard> operator()(Statement& s) const {
        const auto card = decode(s);
        if (!card)
            qCCritical(lcStorage, "Unreadable card skipped");
        return card;
    }

private:
    // Stricter than the other decoders: options and rationales must also parse and convert, or the
    // card is dropped.
    std::optional<ReviewCard> decode(Statement& s) const {
        const auto cardID = uuid(s, id);
        const auto createdAt = instant(s, created);
        const auto sourceDate = instant(s, source);
        const auto cardLanguage = rawEnum<Language>(s, language);
        const auto dueDate = instant(s, due);
        const auto optionsJson = json(text(s, options));
        const auto rationalesJson = json(text(s, rationales));
        // Two steps that may each fail: the text must be JSON, and the JSON must be a list of
        // strings, or a map of them for the rationales.
        const auto cardOptions = optionsJson ? stringListFromJson(*optionsJson) : std::nullopt;
        const auto cardRationales = rationalesJson ? stringMapFromJson(*rationalesJson) : std::nullopt;
        if (!cardID || !createdAt || !sourceDate || !cardLanguage || !dueDate || !cardOptions ||
            !cardRationales)
            return std::nullopt;
        return ReviewCard{*cardID,
                          *createdAt,
                          *sourceDate,
                          *cardLanguage,
                          text(s, sentence),
                          text(s, answer),
                          *cardOptions,
                          text(s, explanation),
                          *cardRationales,
                          s.getColumn(box).getInt64(),
                          *dueDate,
                          s.getColumn(lapses).getInt64(),
                          instant(s, reviewed)};
    }
};

// ---- Access --------------------------------------------------------------------------------------------

double lowerBound(const std::optional<QDateTime>& from) {
    // lowest(), not min(): for a double min() is the smallest positive number and would cut off
    // dates at or before the reference instant.
    return from ? referenceSeconds(*from) : std::numeric_limits<double>::lowest();
}

double upperBound(const std::optional<QDateTime>& to) {
    // An exclusive bound above any real date. Redaction uses it too, where no date means the whole
    // history.
    return to ? referenceSeconds(*to) : std::numeric_limits<double>::max();
}

// Cards are the one kind of row a write replaces, by id.
template <typename Record> constexpr bool replacedById = std::is_same_v<Record, ReviewCard>;

// A decoder returns std::optional<Record>; value_type takes the record type out of it, so callers
// name the decoder alone.
template <typename Decoder> using RecordOf = typename std::invoke_result_t<Decoder, Statement&>::value_type;

// Decodes the rows of a statement in its order, skipping those that do not decode.
template <typename Decoder>
QList<MirroredRow<RecordOf<Decoder>>> decodeRows(Statement& s, const char* dateColumn) {
    using Record = RecordOf<Decoder>;
    const Decoder decode(s);
    // The key is taken from the column and not from the decoded date, whose conversion might round
    // it and move a row across a window bound.
    const int date = s.getColumnIndex(dateColumn);
    const int id = s.getColumnIndex("id");
    QList<MirroredRow<Record>> rows;
    // The id bytes are copied, as the next step invalidates the view. For tables other than cards
    // a null id is passed, which tells the mirror to keep no id list.
    while (s.executeStep())
        if (auto record = decode(s))
            rows.append({s.getColumn(date).getDouble(), std::move(*record),
                         replacedById<Record> ? bytes(s, id).toByteArray() : QByteArray()});
    return rows;
}

// The row the last insert wrote, as a read decodes it.
template <typename Decoder>
void takeInsertedRow(Database& db, const char* sql, const char* dateColumn,
                     QList<MirroredRow<RecordOf<Decoder>>>& into) {
    // Must follow its insert directly: the rowid is that of the connection's latest insert, and
    // another one in between would hide it. The row goes through the decoder so that the mirror
    // holds what a reload would give. If it does not decode, nothing is added.
    Statement s(db, sql);
    s.bind(1, db.getLastInsertRowid());
    into.append(decodeRows<Decoder>(s, dateColumn));
}

// Runs a block of statements as one transaction on the queue; a failure rolls all of it back. The mirror
// takes what the block did only once the transaction has committed.
template <typename Block>
QFuture<void> inTransaction(DatabaseQueue& queue, LearningMirror* mirror, Block block) {
    // Holds the mirror by plain pointer, so the mirror has to live until the queue has run its
    // last job.
    return queue.submit<void>([mirror, block = std::move(block)](Database& db) {
        // Declared outside the try block, because it is read again after the transaction object
        // has gone.
        LearningMirror::Change change;
        try {
            // Takes the write lock at once (waiting for another connection's), so no commit of another
            // connection can come between what the block reads and what it writes.
            SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
            // With the write lock held, the version read here stays true up to the commit, and
            // outdated tables are dropped before the change reaches them.
            mirror->follow(db);
            block(db, change);
            transaction.commit();
        } catch (const std::exception& e) {
            // The transaction object is already destroyed at this point, and its destructor rolled
            // back whatever was not committed.
            const QString reason = QString::fromUtf8(e.what());
            qCCritical(lcStorage, "Write failed: %s", qUtf8Printable(reason));
            throw CorvaneError::storageFailed(reason);
        }
        // Kept apart from the first try: an error here must not be reported as a failed write, or
        // the caller might save the same records twice.
        try {
            mirror->apply(change);
        } catch (...) {
            mirror->forget(); // the write is stored: the next reads take it from the file
        }
    });
}

// Fills a table's mirror, when it is empty, with the full window read.
template <typename Decoder>
void fill(Database& db, MirroredTable<RecordOf<Decoder>>& table, const char* sql, const char* dateColumn) {
    // An empty table counts as loaded too, so it is not queried again on each read.
    if (table.isLoaded())
        return;
    Statement s(db, sql);
    s.bind(1, lowerBound(std::nullopt));
    s.bind(2, upperBound(std::nullopt));
    // If decoding throws, load() is not reached and the table stays unloaded, so the next read
    // tries again.
    table.load(decodeRows<Decoder>(s, dateColumn));
}

// One window read, rows newest first and in insertion order among equal dates, cut from the table's mirror.
template <typename Decoder, typename Record = RecordOf<Decoder>>
QFuture<QList<Record>> fetch(DatabaseQueue& queue, LearningMirror* mirror,
                             MirroredTable<Record> LearningMirror::*table, const char* name, const char* sql,
                             const char* dateColumn, double from, double to) {
    return queue.submit<QList<Record>>([=](Database& db) {
        try {
            // Has to come before fill(), which trusts a loaded table. A commit landing between the
            // two costs one extra reload, as the next follow() sees the new version.
            mirror->follow(db);
            fill<Decoder>(db, mirror->*table, sql, dateColumn);
            // Bounds are from <= key < to. With keys 30, 20, 20, 10 the window 15 to 30 starts
            // after the 30 and ends before the 10, giving the two rows of key 20.
            return (mirror->*table).window(from, to);
        } catch (const std::exception& e) {
            const QString reason = QString::fromUtf8(e.what());
            qCCritical(lcStorage, "Read of %s failed: %s", name, qUtf8Printable(reason));
            throw CorvaneError::storageFailed(reason);
        }
    });
}

} // namespace

SQLiteLearningStore::SQLiteLearningStore(const QString& path) : m_mirror(std::make_unique<LearningMirror>()) {
    // SQLite creates a missing file but not a missing folder, so the parent path is made first;
    // mkpath() also succeeds when it exists.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw CorvaneError::storageFailed(QStringLiteral("Could not create the folder ") + folder);
    // Blocks until the file is open and migrated. A failure leaves the constructor as an
    // exception, so a store that exists has a working connection.
    m_queue = openQueue(path);
    warmUp();
}

// Makes no folder, since this path names no file.
SQLiteLearningStore::SQLiteLearningStore(const QString& path, InMemoryTag)
    : m_mirror(std::make_unique<LearningMirror>()), m_queue(openQueue(path)) {
    warmUp();
}

void SQLiteLearningStore::warmUp() {
    // Nobody waits for it: a table it cannot read stays empty, and the first read of it fails and says so.
    m_queue->submit<void>([mirror = m_mirror.get()](Database& db) {
        // The first job in the queue, so reads submitted later wait for it and find the tables
        // loaded. If one table throws, those after it are skipped as well and are loaded by their
        // own first read.
        try {
            mirror->follow(db);
            fill<CompletionDecoder>(db, mirror->completions, LearningSchema::completionWindow, "date");
            fill<ReviewLogDecoder>(db, mirror->logs, LearningSchema::reviewLogWindow, "date");
            fill<MistakeDecoder>(db, mirror->mistakes, LearningSchema::mistakeWindow, "date");
            fill<CardDecoder>(db, mirror->cards, LearningSchema::cardWindow, "created_at");
        } catch (const std::exception&) {
        }
    });
}

// SQLite gives each ":memory:" connection a database of its own, so two stores made here share
// nothing, and the data goes when the connection closes.
std::shared_ptr<SQLiteLearningStore> SQLiteLearningStore::inMemory() {
    return std::shared_ptr<SQLiteLearningStore>(
        new SQLiteLearningStore(QStringLiteral(":memory:"), InMemoryTag{}));
}

// Defined where the mirror and queue types are complete, which unique_ptr needs to delete them.
SQLiteLearningStore::~SQLiteLearningStore() = default;

void SQLiteLearningStore::close() {
    // The queue object stays after this, so later calls still reach it and fail with its closed
    // error instead of using a null pointer.
    m_queue->close();
}

namespace {

// The cards were chosen from an earlier read: one whose key another addition stored since is left out.
bool addIfNew(const ReviewCard& card, Database& db, LearningMirror::Change& change) {
    // The lookup sees rows written earlier in the same transaction, so a second card of the same
    // language, sentence and answer within one list is skipped too.
    Statement stored(db, LearningSchema::cardKeyStored);
    bindText(stored, 1, rawValue(card.language));
    bindText(stored, 2, card.sentence);
    bindText(stored, 3, card.answer);
    if (stored.executeStep())
        return false;
    // A plain insert: a card with a new key but an id already stored throws and undoes the whole
    // batch.
    write(card, db, false);
    takeInsertedRow<CardDecoder>(db, LearningSchema::cardRow, "created_at", change.cards);
    return true;
}

void insertAll(const QList<MistakeRecord>& mistakes, const QList<ReviewCard>& cards, Database& db,
               LearningMirror::Change& change) {
    // Each row is read back before the next insert, while its rowid is still the latest.
    for (const MistakeRecord& m : mistakes) {
        insert(m, db);
        takeInsertedRow<MistakeDecoder>(db, LearningSchema::mistakeRow, "date", change.mistakes);
    }
    // The result is ignored: a card whose key is stored already is no error here.
    for (const ReviewCard& c : cards)
        addIfNew(c, db, change);
}

} // namespace

QCoro::Task<void> SQLiteLearningStore::save(CompletionRecord completion, QList<MistakeRecord> mistakes,
                                            QList<ReviewCard> cards) {
    // One transaction for the completion with its mistakes and cards, so a reader never finds one
    // without the others, and a failure in the last card also takes back the completion. The
    // arguments are moved into the job, which runs on another thread.
    co_await inTransaction(*m_queue, m_mirror.get(),
                           [completion = std::move(completion), mistakes = std::move(mistakes),
                            cards = std::move(cards)](Database& db, LearningMirror::Change& change) {
                               insert(completion, db);
                               takeInsertedRow<CompletionDecoder>(db, LearningSchema::completionRow, "date",
                                                                  change.completions);
                               insertAll(mistakes, cards, db, change);
                           });
}

QCoro::Task<void> SQLiteLearningStore::append(QList<MistakeRecord> mistakes, QList<ReviewCard> cards) {
    // Adds to earlier history without a completion; the mistakes' completion ids are stored
    // unchecked.
    co_await inTransaction(*m_queue, m_mirror.get(),
                           [mistakes = std::move(mistakes),
                            cards = std::move(cards)](Database& db, LearningMirror::Change& change) {
                               insertAll(mistakes, cards, db, change);
                           });
}

QCoro::Task<QList<ReviewCard>> SQLiteLearningStore::addNewCards(QList<ReviewCard> cards) {
    // Shared between this coroutine and the job. The worker fills it and the coroutine reads it
    // after the await, so the two never use it at once. If the transaction fails, the await throws
    // and the list is not returned.
    auto added = std::make_shared<QList<ReviewCard>>();
    co_await inTransaction(*m_queue, m_mirror.get(),
                           [cards = std::move(cards), added](Database& db, LearningMirror::Change& change) {
                               added->clear(); // nothing of a rolled-back attempt counts
                               for (const ReviewCard& card : cards)
                                   if (addIfNew(card, db, change))
                                       added->append(card);
                           });
    // Cards in the order given, without the skipped ones: for A, B and another card with A's key
    // the result is A, B.
    co_return *added;
}

QCoro::Task<void> SQLiteLearningStore::save(ReviewCard card, std::optional<ReviewLog> log) {
    co_await inTransaction(
        *m_queue, m_mirror.get(),
        [card = std::move(card), log = std::move(log)](Database& db, LearningMirror::Change& change) {
            // Works for a new card as well as a stored one, as the statement replaces by id.
            write(card, db, true);
            // The same text that was bound as the id, since the mirror compares bytes. For a card
            // not stored before, the mirror finds nothing to remove.
            change.replacedCards.append(uuidText(card.id).toUtf8());
            takeInsertedRow<CardDecoder>(db, LearningSchema::cardRow, "created_at", change.cards);
            // In the card's transaction, so the new box and due date cannot be stored without the
            // review that led to them.
            if (log) {
                insert(*log, db);
                takeInsertedRow<ReviewLogDecoder>(db, LearningSchema::reviewLogRow, "date", change.logs);
            }
        });
}

QCoro::Task<void> SQLiteLearningStore::redactHistory(std::optional<QDateTime> before) {
    // Computed once and used for both the file and the mirror, so they split at the same number.
    // With a limit of 100, a completion at 99.5 loses its texts and one at 100 keeps them.
    const double limit = upperBound(before);
    co_await inTransaction(*m_queue, m_mirror.get(), [limit](Database& db, LearningMirror::Change& change) {
        // Completions stay as rows without text, while mistakes and cards are deleted. Review logs
        // are left alone.
        for (const char* sql : {LearningSchema::redactCompletions, LearningSchema::redactMistakes,
                                LearningSchema::redactCards}) {
            Statement s(db, sql);
            s.bind(1, limit);
            s.exec();
        }
        change.redactedBelow = limit;
    });
}

QCoro::Task<QList<CompletionRecord>> SQLiteLearningStore::completions(std::optional<QDateTime> from,
                                                                      std::optional<QDateTime> to) {
    // `from` is included and `to` is not; a missing bound leaves that side open. The member
    // pointer tells fetch() which mirrored table to fill and cut.
    co_return co_await fetch<CompletionDecoder>(*m_queue, m_mirror.get(), &LearningMirror::completions,
                                                "completion", LearningSchema::completionWindow, "date",
                                                lowerBound(from), upperBound(to));
}

QCoro::Task<QList<MistakeRecord>> SQLiteLearningStore::mistakes(std::optional<QDateTime> from,
                                                                std::optional<QDateTime> to) {
    co_return co_await fetch<MistakeDecoder>(*m_queue, m_mirror.get(), &LearningMirror::mistakes, "mistake",
                                             LearningSchema::mistakeWindow, "date", lowerBound(from),
                                             upperBound(to));
}

QCoro::Task<QList<ReviewLog>> SQLiteLearningStore::reviewLogs(std::optional<QDateTime> from,
                                                              std::optional<QDateTime> to) {
    co_return co_await fetch<ReviewLogDecoder>(*m_queue, m_mirror.get(), &LearningMirror::logs, "review_log",
                                               LearningSchema::reviewLogWindow, "date", lowerBound(from),
                                               upperBound(to));
}

QCoro::Task<QList<ReviewCard>> SQLiteLearningStore::cards() {
    // Takes no bounds and returns cards by creation date, newest first; picking those that are due
    // is left to the caller.
    co_return co_await fetch<CardDecoder>(*m_queue, m_mirror.get(), &LearningMirror::cards, "card",
                                          LearningSchema::cardWindow, "created_at", lowerBound(std::nullopt),
                                          upperBound(std::nullopt));
}

} // namespace corvane
