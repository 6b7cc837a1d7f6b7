#include "LearningFixtures.h"
#include "LearningStoreContract.h"
#include "support/RunTask.h"

#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "kit/learning/RecordEncoding.h"
#include "storage/SQLiteLearningStore.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using corvane::testing::runTask;
using namespace corvane;
using namespace corvane::test;

INSTANTIATE_TEST_SUITE_P(SQLite, LearningStoreContract,
                         ::testing::Values(LearningStoreFactory{"SQLite",
                                                              [](const QString& folder) {
                                                                  return std::make_shared<SQLiteLearningStore>(
                                                                      folder + QStringLiteral("/corvane.sqlite"));
                                                              },
                                                              true}),
                         storeName);

namespace {

const QDateTime t0 = utc("2024-05-01T08:00:00Z");

QString databasePath(const QTemporaryDir& dir) { return dir.path() + QStringLiteral("/data/corvane.sqlite"); }

void expectStorageFailed(const std::function<void()>& action) {
    try {
        action();
        ADD_FAILURE() << "no error thrown";
    } catch (const CorvaneError& error) {
        EXPECT_EQ(error.kind(), CorvaneError::Kind::storageFailed);
        EXPECT_FALSE(error.reason().value_or(QString()).isEmpty());
    }
}

// Collects the messages of the storage logging category, from whichever thread logs them.
class StorageLog {
public:
    StorageLog() {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&StorageLog::handle);
    }
    ~StorageLog() { qInstallMessageHandler(s_previous); }
    QStringList lines() const {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QMutexLocker lock(&s_mutex);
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
            recorded.prepend(completion(t0.addSecs(i)));
            runTask(store.save(recorded.first(), {mistake(t0, MistakeCategory::tense, Language::french, recorded.first().id)},
                               i == 0 ? QList<ReviewCard>{kept} : QList<ReviewCard>{}));
        }
        runTask(store.save(kept, reviewLog(t0, true, kept.id)));
    }
    SQLiteLearningStore reopened(path);
    EXPECT_EQ(runTask(reopened.completions(std::nullopt, std::nullopt)), recorded);
    EXPECT_EQ(runTask(reopened.mistakes(std::nullopt, std::nullopt)).size(), 5);
    EXPECT_EQ(runTask(reopened.cards()), QList<ReviewCard>{kept});
    EXPECT_EQ(runTask(reopened.reviewLogs(std::nullopt, std::nullopt)).size(), 1);

    SQLite::Database db(path.toStdString());
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM schema_migrations WHERE identifier = 'v1-learning-history'").getInt(), 1);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST(SQLiteLearningStore, AFailingWriteLeavesNothingOfItselfBehind) {
    QTemporaryDir dir;
    SQLiteLearningStore store(databasePath(dir));
    const ReviewCard stored = card(t0);
    runTask(store.save(stored, std::nullopt));

    // The card's id is already stored: the constraint fails after the completion and its mistake went in.
    const CompletionRecord use = completion(t0);
    ReviewCard duplicate = card(t0, QStringLiteral("autre"));
    duplicate.id = stored.id;
    StorageLog log;
    expectStorageFailed([&] { runTask(store.save(use, {mistake(t0, MistakeCategory::tense, Language::french, use.id)}, {duplicate})); });
    EXPECT_TRUE(runTask(store.completions(std::nullopt, std::nullopt)).isEmpty());
    EXPECT_TRUE(runTask(store.mistakes(std::nullopt, std::nullopt)).isEmpty());
    EXPECT_EQ(runTask(store.cards()), QList<ReviewCard>{stored});
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Write failed: ")));

    // A duplicate completion id fails the same way, and the store goes on working afterwards.
    runTask(store.save(use, {}, {}));
    expectStorageFailed([&] { runTask(store.save(use, {}, {})); });
    runTask(store.append({mistake(t0)}, {}));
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
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO completion VALUES ('11111111-2222-3333-4444-555555555555', 10, 'summarize', 'fr', NULL,"
                " '', '', NULL, 0, 5, 0, '', '')");
        db.exec("INSERT INTO completion VALUES ('not-a-uuid', 10, 'correct', 'fr', NULL, '', '', NULL, 0, 5, 0, '', '')");
        db.exec("INSERT INTO completion VALUES ('11111111-2222-3333-4444-aaaaaaaaaaaa', 10, 'translate', 'fr', 'xx',"
                " '', '', NULL, 0, 5, 0, '', '')");
        db.exec("INSERT INTO mistake VALUES ('21111111-2222-3333-4444-555555555555', "
                "'31111111-2222-3333-4444-555555555555', 10, 'de', 'idiom', 'w', 'r', 't', 'd')");
        db.exec("INSERT INTO mistake VALUES ('41111111-2222-3333-4444-555555555555', "
                "'31111111-2222-3333-4444-555555555555', 10, 'klingon', 'tense', 'w', 'r', 't', 'd')");
        db.exec("INSERT INTO card VALUES ('51111111-2222-3333-4444-555555555555', 10, 10, 'fr', 's', 'a', "
                "'not json', 'e', '{}', 1, 10, 0, NULL)");
        db.exec("INSERT INTO card VALUES ('61111111-2222-3333-4444-555555555555', 10, 10, 'fr', 's', 'a', "
                "'[\"a\", 3]', 'e', '{}', 1, 10, 0, NULL)");
        db.exec("INSERT INTO review_log VALUES ('bad', '71111111-2222-3333-4444-555555555555', 10, 1, 5)");
    }
    StorageLog log;
    const auto completions = runTask(store.completions(std::nullopt, std::nullopt));
    ASSERT_EQ(completions.size(), 2);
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
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Unreadable card skipped"), QStringLiteral("Unreadable card skipped")}));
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
        db.exec(QStringLiteral(
                    "INSERT INTO completion VALUES ('11111111-2222-3333-4444-555555555555', %1, 'correct', "
                    "'fr', NULL, 'x', 'y', NULL, 0, 5, 0, 'x', 'y')")
                    .arg(referenceSeconds(t0) - 0.0004, 0, 'f', 4)
                    .toStdString());
    }
    const auto windows = {
        std::pair<std::optional<QDateTime>, std::optional<QDateTime>>{std::nullopt, std::nullopt},
        {t0, std::nullopt},
        {std::nullopt, t0},
        {t0, t0.addSecs(60)}};
    const auto expectSameAsFile = [&] {
        SQLiteLearningStore file(path);
        for (const auto& [from, to] : windows) {
            EXPECT_EQ(runTask(store.completions(from, to)), runTask(file.completions(from, to)));
            EXPECT_EQ(runTask(store.mistakes(from, to)), runTask(file.mistakes(from, to)));
            EXPECT_EQ(runTask(store.reviewLogs(from, to)), runTask(file.reviewLogs(from, to)));
        }
        EXPECT_EQ(runTask(store.cards()), runTask(file.cards()));
    };
    for (int day = 1; day <= 4; ++day)
        runTask(store.save(completion(t0.addDays(-day)), {mistake(t0.addDays(-day))}, {}));
    expectSameAsFile(); // also loads every table into memory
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
    ReviewCard answered = a;
    answered.box = 2;
    answered.lastReviewedAt = t0.addSecs(30);
    runTask(store.save(answered, reviewLog(t0.addSecs(30), true, a.id)));
    expectStorageFailed([&] { runTask(store.save(completion(t0.addSecs(1)), {mistake(t0)}, {b})); });
    runTask(store.append({mistake(t0.addSecs(40))}, {card(t0.addSecs(40), QStringLiteral("trois"))}));
    expectSameAsFile();

    runTask(store.redactHistory(t0.addSecs(40)));
    expectSameAsFile();
    runTask(store.redactHistory(std::nullopt));
    expectSameAsFile();
}

TEST(SQLiteLearningStore, RefusesAFileThatIsNotADatabaseAndLeavesItAlone) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/corvane.sqlite");
    const QByteArray garbage(4096, 'x');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    expectStorageFailed([&] { SQLiteLearningStore store(path); });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

TEST(SQLiteLearningStore, ServesOverlappingCallsInTheOrderTheyCame) {
    auto store = SQLiteLearningStore::inMemory();
    // Start every write before awaiting any: the queue runs them first in, first out.
    std::vector<QCoro::Task<void>> writes;
    QList<QUuid> expected;
    for (int i = 0; i < 20; ++i) {
        const CompletionRecord c = completion(t0);
        expected.append(c.id);
        writes.push_back(store->save(c, {}, {}));
    }
    auto read = store->completions(std::nullopt, std::nullopt);
    for (auto& write : writes)
        runTask(std::move(write));
    QList<QUuid> ids;
    for (const CompletionRecord& c : runTask(std::move(read)))
        ids.append(c.id);
    EXPECT_EQ(ids, expected);
}
