/*
 * Runs the shared store contract against SQLite, then tests what depends on a real database file:
 * reopening and migration, rollback, undecodable rows, cached reads, locking, refused files and
 * closing. Most tests open a store in a temporary folder, drive its coroutines to their end with
 * runTask, and then look at the result through a second store, a raw SQLite connection or the
 * file's bytes. Scopes matter throughout: a store or connection is closed at the end of its block,
 * before the next step opens or reads the same file. StorageLog swaps the process-wide Qt message
 * handler for as long as it lives.
 */
#include "storage/SQLiteLearningStore.h"

#include "LearningFixtures.h"
#include "LearningStoreContract.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/RecordEncoding.h"
#include "support/RunTask.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using corvane::testing::runTask;
using namespace corvane;
using namespace corvane::test;

INSTANTIATE_TEST_SUITE_P(SQLite, LearningStoreContract,
                         ::testing::Values(LearningStoreFactory{
                             "SQLite",
                             [](const QString& folder) {
                                 // The file name is fixed within the folder, so calling the
                                 // factory again with the same folder opens the same database.
                                 return std::make_shared<SQLiteLearningStore>(
                                     folder + QStringLiteral("/corvane.sqlite"));
                             },
                             true}),
                         storeName);

namespace {

// Many records share this one instant on purpose, so that their order cannot come from the date.
const QDateTime t0 = utc("2024-05-01T08:00:00Z");

// A new QTemporaryDir has no data folder, so the first store opened on this path must create it.
// Tests that write the file themselves put it directly in the temporary folder instead.
QString databasePath(const QTemporaryDir& dir) {
    return dir.path() + QStringLiteral("/data/corvane.sqlite");
}

// Passes only for a CorvaneError of kind storageFailed that carries a non-empty reason. An
// exception of another type is not caught here and fails the test by leaving it.
void expectStorageFailed(const std::function<void()>& action) {
    try {
        action();
        // Reached when the action returned normally; the failure is recorded and the test goes on.
        ADD_FAILURE() << "no error thrown";
    } catch (const CorvaneError& error) {
        EXPECT_EQ(error.kind(), CorvaneError::Kind::storageFailed);
        EXPECT_FALSE(error.reason().value_or(QString()).isEmpty());
    }
}

// Collects the messages of the storage logging category, from whichever thread logs them.
class StorageLog {
public:
    // Qt's handler is a plain function without user data, so the state is static. Hence only one
    // StorageLog may live at a time: a second would clear the first one's lines and save this
    // class's own handler as the previous one.
    StorageLog() {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&StorageLog::handle);
    }
    ~StorageLog() { qInstallMessageHandler(s_previous); }
    // Gives a copy taken under the lock, since another thread may be appending.
    QStringList lines() const {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Messages of other categories are dropped, not passed on to the previous handler, while a
    // StorageLog is alive.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QMutexLocker lock(&s_mutex);
        // Wrapping in QByteArray compares the text of the names and not their addresses.
        if (QByteArray(context.category) == lcStorage().categoryName())
            s_lines.append(message);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

TEST(SQLiteLearningStore, KeepsEverythingAcrossReopeningAndMigratesOnce) {
    QTemporaryDir dir;
    const QString path = databasePath(dir); // its folder does not exist yet
    QList<CompletionRecord> recorded;
    const ReviewCard kept = card(t0);
    {
        SQLiteLearningStore store(path);
        for (int i = 0; i < 5; ++i) {
            // Completions come back newest first. Each one here is a second later than the last,
            // so prepending builds the list in the order the store must return.
            recorded.prepend(completion(t0.addSecs(i)));
            runTask(store.save(recorded.first(),
                               {mistake(t0, MistakeCategory::tense, Language::french, recorded.first().id)},
                               i == 0 ? QList<ReviewCard>{kept} : QList<ReviewCard>{}));
        }
        // This card is already stored, so the save has to update its row; the read after reopening
        // finds one card, not two.
        runTask(store.save(kept, reviewLog(t0, true, kept.id)));
    }
    // Everything below comes from the file, since the first store and its memory are gone.
    SQLiteLearningStore reopened(path);
    EXPECT_EQ(runTask(reopened.completions(std::nullopt, std::nullopt)), recorded);
    EXPECT_EQ(runTask(reopened.mistakes(std::nullopt, std::nullopt)).size(), 5);
    EXPECT_EQ(runTask(reopened.cards()), QList<ReviewCard>{kept});
    EXPECT_EQ(runTask(reopened.reviewLogs(std::nullopt, std::nullopt)).size(), 1);

    SQLite::Database db(path.toStdString());
    // A count of one shows that the second opening recognised the migration and did not record it
    // again.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM schema_migrations WHERE identifier = 'v1-learning-history'")
                  .getInt(),
              1);
    // WAL mode is kept in the database file itself, so an unrelated connection reports it too.
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST(SQLiteLearningStore, AFailingWriteLeavesNothingOfItselfBehind) {
    QTemporaryDir dir;
    SQLiteLearningStore store(databasePath(dir));
    const ReviewCard stored = card(t0);
    runTask(store.save(stored, std::nullopt));

    // The card's id is already stored: the constraint fails after the completion and its mistake went in.
    const CompletionRecord use = completion(t0);
    // An answer of its own gives the card a new key, so its insert is really tried and only the id
    // clashes.
    ReviewCard duplicate = card(t0, QStringLiteral("autre"));
    duplicate.id = stored.id;
    // Installed after the successful save, so the first line collected belongs to the failing
    // write.
    StorageLog log;
    expectStorageFailed([&] {
        runTask(
            store.save(use, {mistake(t0, MistakeCategory::tense, Language::french, use.id)}, {duplicate}));
    });
    EXPECT_TRUE(runTask(store.completions(std::nullopt, std::nullopt)).isEmpty());
    EXPECT_TRUE(runTask(store.mistakes(std::nullopt, std::nullopt)).isEmpty());
    EXPECT_EQ(runTask(store.cards()), QList<ReviewCard>{stored});
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Write failed: ")));

    // A duplicate completion id fails the same way, and the store goes on working afterwards.
    runTask(store.save(use, {}, {}));
    expectStorageFailed([&] { runTask(store.save(use, {}, {})); });
    runTask(store.append({mistake(t0)}, {}));
    // The one completion is the second attempt at the same id, which could succeed only because
    // the first attempt's insert had been rolled back. The one mistake is the appended one.
    EXPECT_EQ(runTask(store.completions(std::nullopt, std::nullopt)).size(), 1);
    EXPECT_EQ(runTask(store.mistakes(std::nullopt, std::nullopt)).size(), 1);
}

TEST(SQLiteLearningStore, SkipsRowsThatDoNotDecode) {
    QTemporaryDir dir;
    const QString path = databasePath(dir);
    SQLiteLearningStore store(path);
    const CompletionRecord good = completion(t0);
    const ReviewCard goodCard = card(t0);
    runTask(store.save(good, {}, {goodCard}));
    {
        // These rows go in before the store first reads the tables. Each has one bad value, to
        // tell the values that cost the whole row from those that are replaced.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // An unknown mode loses the row, and so does the malformed id in the next insert.
        db.exec("INSERT INTO completion VALUES ('11111111-2222-3333-4444-555555555555', 10, 'summarize', "
                "'fr', NULL,"
                " '', '', NULL, 0, 5, 0, '', '')");
        db.exec("INSERT INTO completion VALUES ('not-a-uuid', 10, 'correct', 'fr', NULL, '', '', NULL, 0, 5, "
                "0, '', '')");
        db.exec("INSERT INTO completion VALUES ('11111111-2222-3333-4444-aaaaaaaaaaaa', 10, 'translate', "
                "'fr', 'xx',"
                " '', '', NULL, 0, 5, 0, '', '')");
        // An unknown category is read as other and the row is kept, while the unknown language in
        // the next insert loses its row.
        db.exec("INSERT INTO mistake VALUES ('21111111-2222-3333-4444-555555555555', "
                "'31111111-2222-3333-4444-555555555555', 10, 'de', 'idiom', 'w', 'r', 't', 'd')");
        db.exec("INSERT INTO mistake VALUES ('41111111-2222-3333-4444-555555555555', "
                "'31111111-2222-3333-4444-555555555555', 10, 'klingon', 'tense', 'w', 'r', 't', 'd')");
        // The options must be a JSON array of strings: this text is no JSON at all, and the next
        // card has valid JSON with a number in the array.
        db.exec("INSERT INTO card VALUES ('51111111-2222-3333-4444-555555555555', 10, 10, 'fr', 's', 'a', "
                "'not json', 'e', '{}', 1, 10, 0, NULL)");
        db.exec("INSERT INTO card VALUES ('61111111-2222-3333-4444-555555555555', 10, 10, 'fr', 's', 'a', "
                "'[\"a\", 3]', 'e', '{}', 1, 10, 0, NULL)");
        db.exec("INSERT INTO review_log VALUES ('bad', '71111111-2222-3333-4444-555555555555', 10, 1, 5)");
    }
    StorageLog log;
    const auto completions = runTask(store.completions(std::nullopt, std::nullopt));
    ASSERT_EQ(completions.size(), 2);
    // The inserted rows carry a date far earlier than t0, so the good one comes first.
    EXPECT_EQ(completions[0], good);
    EXPECT_EQ(completions[1].mode, WritingMode::translate);
    EXPECT_EQ(completions[1].targetLanguage, std::nullopt); // an unknown code reads as none
    EXPECT_EQ(completions[1].id, QUuid::fromString(u"11111111-2222-3333-4444-aaaaaaaaaaaa"));

    const auto mistakes = runTask(store.mistakes(std::nullopt, std::nullopt));
    ASSERT_EQ(mistakes.size(), 1);
    EXPECT_EQ(mistakes[0].category, MistakeCategory::other);
    EXPECT_EQ(mistakes[0].language, Language::german);

    EXPECT_TRUE(log.lines().isEmpty()); // skipped uses and mistakes are not logged
    EXPECT_EQ(runTask(store.cards()), QList<ReviewCard>{goodCard});
    // One line for each of the two bad cards.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Unreadable card skipped"),
                                        QStringLiteral("Unreadable card skipped")}));
    EXPECT_TRUE(runTask(store.reviewLogs(std::nullopt, std::nullopt)).isEmpty());
}

// Reads come from the store's memory once a table has been read; after every kind of write, including one
// that fails and rows another connection wrote, they must match what a fresh store reads from the file.
TEST(SQLiteLearningStore, ReadsFromMemoryMatchTheFile) {
    QTemporaryDir dir;
    const QString path = databasePath(dir);
    SQLiteLearningStore store(path);
    {
        // Another writer's date, a fraction of a millisecond before t0: outside a window that starts at t0.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // Rounded to whole milliseconds this date would be t0 itself. A window tested on the
        // rounded date would let the row in, while the file's own number, 0.0004 seconds lower,
        // keeps it out.
        db.exec(QStringLiteral(
                    "INSERT INTO completion VALUES ('11111111-2222-3333-4444-555555555555', %1, 'correct', "
                    "'fr', NULL, 'x', 'y', NULL, 0, 5, 0, 'x', 'y')")
                    .arg(referenceSeconds(t0) - 0.0004, 0, 'f', 4)
                    .toStdString());
    }
    // Both ends open, each end alone, and both set. The limits sit on t0, where most later rows
    // are, so a difference in how a boundary is treated shows up.
    const auto windows = {
        std::pair<std::optional<QDateTime>, std::optional<QDateTime>>{std::nullopt, std::nullopt},
        {t0, std::nullopt},
        {std::nullopt, t0},
        {t0, t0.addSecs(60)}};
    const auto expectSameAsFile = [&] {
        // A new store for each comparison: it has nothing in memory yet and must read the file.
        SQLiteLearningStore file(path);
        for (const auto& [from, to] : windows) {
            EXPECT_EQ(runTask(store.completions(from, to)), runTask(file.completions(from, to)));
            EXPECT_EQ(runTask(store.mistakes(from, to)), runTask(file.mistakes(from, to)));
            EXPECT_EQ(runTask(store.reviewLogs(from, to)), runTask(file.reviewLogs(from, to)));
        }
        EXPECT_EQ(runTask(store.cards()), runTask(file.cards()));
    };
    // Each save is older than the one before, so new rows belong behind those already stored.
    for (int day = 1; day <= 4; ++day)
        runTask(store.save(completion(t0.addDays(-day)), {mistake(t0.addDays(-day))}, {}));
    expectSameAsFile(); // also loads every table into memory
    // The four saves lie one to four days before t0 and the foreign row 0.4 ms before it, so the
    // window is empty.
    EXPECT_EQ(runTask(store.completions(t0, std::nullopt)).size(), 0);

    // Rows of one instant, ahead of older rows: each goes after those stored before it.
    for (int i = 0; i < 3; ++i)
        runTask(store.save(completion(t0), {mistake(t0), mistake(t0)}, {}));
    const CompletionRecord first = completion(t0);
    const ReviewCard a = card(t0, QStringLiteral("un"));
    const ReviewCard b = card(t0, QStringLiteral("deux"));
    runTask(store.save(first, {mistake(t0, MistakeCategory::tense, Language::french, first.id), mistake(t0)},
                       {a, b}));
    runTask(store.save(completion(t0), {}, {}));
    // Same id with a new box and review date: the stored card must change in memory as well as in
    // the file.
    ReviewCard answered = a;
    answered.box = 2;
    answered.lastReviewedAt = t0.addSecs(30);
    runTask(store.save(answered, reviewLog(t0.addSecs(30), true, a.id)));
    // A new key under a stored card's id: the insert fails and the whole use rolls back.
    ReviewCard clash = b;
    clash.answer = QStringLiteral("autre");
    // The completion and the mistake precede the clash, so memory must drop them just as the file
    // does.
    expectStorageFailed([&] { runTask(store.save(completion(t0.addSecs(1)), {mistake(t0)}, {clash})); });
    runTask(store.append({mistake(t0.addSecs(40))}, {card(t0.addSecs(40), QStringLiteral("trois"))}));
    expectSameAsFile();

    // The cutoff is the exact instant of the mistake and card appended above, so the boundary is
    // compared too.
    runTask(store.redactHistory(t0.addSecs(40)));
    expectSameAsFile();
    runTask(store.redactHistory(std::nullopt));
    expectSameAsFile();
}

TEST(SQLiteLearningStore, RefusesAFileThatIsNotADatabaseAndLeavesItAlone) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/corvane.sqlite");
    // Enough bytes to be read as a database header, but without SQLite's signature.
    const QByteArray garbage(4096, 'x');
    {
        // The block closes the file, which flushes the bytes to disk before the store looks at
        // them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    expectStorageFailed([&] { SQLiteLearningStore store(path); });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Refusing must come before any write: not a byte may differ.
    EXPECT_EQ(file.readAll(), garbage);
}

TEST(SQLiteLearningStore, ServesOverlappingCallsInTheOrderTheyCame) {
    auto store = SQLiteLearningStore::inMemory();
    // Start every write before awaiting any: the queue runs them first in, first out.
    std::vector<QCoro::Task<void>> writes;
    QList<QUuid> expected;
    for (int i = 0; i < 20; ++i) {
        // With equal dates, the order of the result can only reflect the order of storing.
        const CompletionRecord c = completion(t0);
        expected.append(c.id);
        // A QCoro task starts running when it is called, so the write is asked for here and the
        // later runTask only waits for it.
        writes.push_back(store->save(c, {}, {}));
    }
    // Asked before any write was awaited, yet it must see all twenty, because it stands behind
    // them in the queue.
    auto read = store->completions(std::nullopt, std::nullopt);
    for (auto& write : writes)
        runTask(std::move(write));
    QList<QUuid> ids;
    for (const CompletionRecord& c : runTask(std::move(read)))
        ids.append(c.id);
    EXPECT_EQ(ids, expected);
}

namespace {

// A file that cannot be opened also gives an empty array. Callers must check for that before
// comparing, or two failed reads would count as equal.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// SQLite keeps these files beside the database while it is in use and removes the WAL pair when
// the last connection closes cleanly. One left over means a connection still open or an opening
// that was not undone.
QStringList companionFiles(const QString& path) {
    QStringList found;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFile::exists(path + QLatin1String(suffix)))
            found << QLatin1String(suffix);
    return found;
}

// A database of this version, closed again.
void createDatabase(const QString& path) {
    // Leaving the function closes the connection, which callers count on when they expect no
    // companion files.
    SQLiteLearningStore store(path);
    runTask(store.save(card(t0), std::nullopt));
}

} // namespace

TEST(SQLiteLearningStore, ASaveWaitsForAnotherConnectionsWriteTransaction) {
    QTemporaryDir dir;
    const QString path = databasePath(dir);
    SQLiteLearningStore store(path);
    // Another writer (a second instance, a backup tool) holds the write lock for a second.
    SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock now; a plain BEGIN would wait for the first write.
    other.exec("BEGIN IMMEDIATE");
    // This also changes the schema, so the store's connection finds it altered when its turn
    // comes.
    other.exec("CREATE TABLE other_tool (x INTEGER)");
    // From here until the join, only this thread touches the other connection.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.exec("COMMIT");
    });
    const CompletionRecord saved = completion(t0);
    // A connection without a wait for locks would fail at once as busy. The expectation is not
    // fatal, so the join below is reached even if the save throws; destroying an unjoined thread
    // would end the process.
    EXPECT_NO_THROW(runTask(store.save(saved, {}, {card(t0)})));
    release.join();
    const QList<CompletionRecord> completions = runTask(store.completions(std::nullopt, std::nullopt));
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0].id, saved.id);
}

TEST(SQLiteLearningStore, RefusesASchemaItDoesNotKnowAndLeavesTheFileAsItWas) {
    // Each case needs a different check. The first adds an unknown identifier, though its new
    // column has a default and inserts would still work. The second keeps the identifiers but adds
    // a NOT NULL column without a default, which an insert that does not name it cannot satisfy.
    // The third lacks a column, again with unchanged identifiers.
    const struct {
        const char* name;
        const char* change;
    } cases[] = {
        {"a newer migration", "INSERT INTO schema_migrations (identifier) VALUES ('v2-card-difficulty');"
                              "ALTER TABLE card ADD COLUMN difficulty INTEGER NOT NULL DEFAULT 0"},
        {"a column saves cannot fill",
         "DROP TABLE card; CREATE TABLE card (id TEXT PRIMARY KEY NOT NULL, created_at DOUBLE NOT NULL, "
         "source_date DOUBLE NOT NULL, language TEXT NOT NULL, sentence TEXT NOT NULL, answer TEXT NOT NULL, "
         "options TEXT NOT NULL, explanation TEXT NOT NULL, rationales TEXT NOT NULL, box INTEGER NOT NULL, "
         "due_date DOUBLE NOT NULL, lapses INTEGER NOT NULL, last_reviewed_at DOUBLE, "
         "difficulty INTEGER NOT NULL)"},
        {"a missing column", "ALTER TABLE review_log DROP COLUMN xp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = databasePath(dir);
        createDatabase(path);
        {
            // Closing this connection at the end of the block moves its changes from the WAL into
            // the main file, so the bytes read next are complete.
            SQLite::Database newer(path.toStdString(), SQLite::OPEN_READWRITE);
            newer.exec(c.change);
        }
        const QByteArray before = fileBytes(path);
        // Without this, two unreadable files would pass the comparison below.
        ASSERT_FALSE(before.isEmpty());
        expectStorageFailed([&] { SQLiteLearningStore store(path); });
        // The refusal must therefore come before any migration or other write to the file.
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(companionFiles(path), QStringList());
    }
}

// GoogleTest runs suites named DeathTest ahead of the others, before their threads exist, which
// matters because the child is made by a fork.
TEST(SQLiteLearningStoreDeathTest, AFileThatCannotBeWrittenIsRefusedAtOpenLeavingNothingBehind) {
    // In the fast style the child continues from this point with the same folder and path; the
    // threadsafe style would run the test again from its start, with a new folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/corvane.sqlite");
    createDatabase(path);
    ASSERT_EQ(companionFiles(path), QStringList());
    // A writable folder, a read-only file.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    // Readable by everyone, so the ordinary user in the child fails on writing and not on reading.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // Permissions do not bind root: the opening runs in a child process as an ordinary user.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(3);
            try {
                SQLiteLearningStore store(path);
            } catch (const CorvaneError& error) {
                // Exit codes tell the outcomes apart: 0 refused as expected, 1 opened, 2 another
                // kind of error, 3 could not give up root. _Exit skips destructors, so the child
                // does not delete the temporary folder the parent still needs.
                std::_Exit(error.kind() == CorvaneError::Kind::storageFailed ? 0 : 2);
            }
            std::_Exit(1); // opened as if it could be written
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(companionFiles(path), QStringList());

    // Once the permission is fixed, the file opens and takes saves.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The refused opening must have left the database usable.
    SQLiteLearningStore store(path);
    EXPECT_NO_THROW(runTask(store.save(completion(t0), {}, {})));
}

TEST(SQLiteLearningStore, OverlappingReviewAdditionsStoreOneCard) {
    QTemporaryDir dir;
    auto store = std::make_shared<SQLiteLearningStore>(databasePath(dir));
    // A fixed clock gives all three additions the same date, so time cannot make their cards
    // differ.
    const QDateTime now = paris("2024-04-01T10:00:00");
    LearningRecorder recorder(store, parisCalendar(), [now] { return now; });
    Explanation agreement;
    agreement.category = MistakeCategory::agreement;
    agreement.title = QStringLiteral("Accord du participe");
    agreement.detail = QStringLiteral("Le participe s'accorde avec le sujet.");
    agreement.wrong = QStringLiteral("allé");
    agreement.right = QStringLiteral("allée");
    const CorrectionResult correction(QStringLiteral("Elle est allé au marché."),
                                      QStringLiteral("Elle est allée au marché."), Language::french,
                                      {agreement});

    // Both start before either is awaited: each reads the cards before the other has saved.
    auto first = recorder.addToReviews(agreement, correction);
    auto second = recorder.addToReviews(agreement, correction);
    // The whole result holds the same single explanation, so this route leads to the same card.
    auto whole = recorder.addToReviews(AssistResult{correction});
    // The operands may be evaluated in either order; only the sum is checked, not which call added
    // the card.
    const qint64 added = runTask(std::move(first)) + runTask(std::move(second)) + runTask(std::move(whole));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(runTask(store->cards()).size(), 1);
}

// The application's end closes the store while a request suspended at the event loop's stop may still
// hold it: the write asked before is in the file, the file is closed, and what is asked after fails.
TEST(SQLiteLearningStore, ClosingRunsWhatWasAskedClosesTheFileAndRefusesWhatComesAfter) {
    QTemporaryDir dir;
    const QString path = databasePath(dir);
    auto store = std::make_shared<SQLiteLearningStore>(path);
    const CompletionRecord saved = completion(t0);
    // The task is kept, so its result can still be awaited after the store has closed.
    auto write = store->save(saved, {}, {card(t0)}); // asked, not awaited yet
    // Must finish the queued write before it closes the connection.
    store->close();
    EXPECT_EQ(companionFiles(path), QStringList{}) << "the connection is still open";
    // The write is already done; this only collects its result through the event loop.
    EXPECT_NO_THROW(runTask(std::move(write)));
    // The store object is still alive, so a late call must end in an error and not wait for a
    // queue that no longer runs.
    expectStorageFailed([&] { runTask(store->cards()); });

    // A new store proves that the write reached the file and not just the closed store's memory.
    SQLiteLearningStore reopened(path);
    const QList<CompletionRecord> completions = runTask(reopened.completions(std::nullopt, std::nullopt));
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0].id, saved.id);
    EXPECT_EQ(runTask(reopened.cards()).size(), 1);
}
