/*
 * Checks the local journal of sent events, from the making of a record to its storage in a JSON
 * file. A journal reads its file when opened, puts each appended record at the front, keeps the
 * newest hundred and writes the file again. When the file cannot be read it starts empty and
 * raises a gap flag, which is saved with the records so that later launches still see it. The
 * tests use temporary folders and capture the log, since failures are reported there and not to
 * the caller.
 */
#include "kit/telemetry/TelemetryJournal.h"

#include "../../support/LogCapture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

const QDateTime T0 = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// The number appears in the detail line and also shifts the date by as many seconds, so a test can
// recognise a record by either.
TelemetryRecord record(int n) {
    return TelemetryRecord::of("assist_used", QJsonObject{{"n", n}}, T0.addSecs(n));
}

QJsonObject readJson(const QString& path) {
    QFile file(path);
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one. If opening fails, the result is an empty object.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(TelemetryRecord, DetailLinesAreSortedAndSkipClientProperties) {
    const QJsonObject properties{{"source", "app"},
                                 {"explains_corrections", true},
                                 {"daily_goal", 5},
                                 {"$app_version", "1.2"},
                                 {"challenge", false}};
    const auto r = TelemetryRecord::of("app_launched", properties, T0);
    // Booleans are written as "oui" and "non", numbers in digits. The input is not in alphabetical
    // order in the source, and "$app_version" is dropped.
    EXPECT_EQ(r.details, (QStringList{"challenge : non", "daily_goal : 5", "explains_corrections : oui",
                                      "source : app"}));
    EXPECT_TRUE(TelemetryRecord::of("assist_used", {{"$lib", "x"}}, T0).details.isEmpty());
    // For a crash even an ordinary key such as "signal" gives no detail line.
    EXPECT_TRUE(TelemetryRecord::of("$exception", {{"signal", 11}}, T0).details.isEmpty());
    // Equal input still gives a new id, so two identical events stay separate entries.
    EXPECT_NE(r.id, TelemetryRecord::of("app_launched", properties, T0).id);
}

// Appending 0 to 100 makes 101 records, one more than the limit, so exactly record 0 must fall off
// the end.
TEST(TelemetryJournal, KeepsTheNewestHundredInAValidFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("nested/folder/telemetry-journal.json"); // folders are created
    TelemetryJournal journal(path);
    for (int i = 0; i < 101; ++i)
        journal.append(record(i));

    const auto entries = journal.entries();
    ASSERT_EQ(entries.size(), 100);
    EXPECT_EQ(entries.first().details, QStringList{"n : 100"});
    EXPECT_EQ(entries.last().details, QStringList{"n : 1"}); // the oldest is gone

    const QJsonObject file = readJson(path);
    EXPECT_FALSE(file["hasGap"].toBool());
    const QJsonObject first = file["records"].toArray().first().toObject();
    // The file holds the id in upper case without braces, whereas QUuid prints lower case, hence
    // the conversion.
    EXPECT_EQ(first["id"].toString(), entries.first().id.toString(QUuid::WithoutBraces).toUpper());
    // The stored date is a number of seconds with a fixed offset from Unix time. Changing the
    // offset would shift the dates in journals already on disk.
    EXPECT_DOUBLE_EQ(first["date"].toDouble(), T0.addSecs(100).toSecsSinceEpoch() - 978307200.0);

    // Read back as written.
    TelemetryJournal reopened(path);
    // Compares whole records, so ids and dates must survive the trip through JSON, not just the
    // details.
    EXPECT_EQ(reopened.entries(), entries);
    EXPECT_FALSE(reopened.hasGap());
}

// The limit applies when appending, not when loading, so a longer file is shown whole until the
// next record arrives.
TEST(TelemetryJournal, LoadsEverythingAndTrimsOnTheNextAppend) {
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.json");
    QJsonArray records;
    for (int i = 0; i < 150; ++i)
        records.append(record(i).toJson());
    writeFile(path, QJsonDocument(QJsonObject{{"hasGap", false}, {"records", records}}).toJson());

    TelemetryJournal journal(path);
    EXPECT_EQ(journal.entries().size(), 150);
    journal.append(record(999));
    const auto entries = journal.entries();
    ASSERT_EQ(entries.size(), 100);
    EXPECT_EQ(entries[0].details, QStringList{"n : 999"});
    // Position in the file counts as age, whatever the dates say: record 0 comes first and is
    // taken as the newest. After 999 goes in front there are 151 entries, and the cut to 100
    // leaves 999 followed by 0 to 98.
    EXPECT_EQ(entries[1].details, QStringList{"n : 0"});
    EXPECT_EQ(entries[99].details, QStringList{"n : 98"});
}

TEST(TelemetryJournal, UnreadableFileStartsAgainWithAGap) {
    // Each entry breaks one requirement, and one bad record is enough to reject the whole file.
    // The last has a valid id but no "details".
    const QByteArray unreadable[] = {
        "not json at all",
        R"({"records": []})",                 // missing key
        R"({"hasGap": "no", "records": []})", // wrong type
        R"({"hasGap": false, "records": [{"id": "x", "date": 1, "name": "a", "details": []}]})", // bad id
        R"({"hasGap": false, "records": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "date": 1, "name": "a"}]})",
    };
    for (const QByteArray& bytes : unreadable) {
        QTemporaryDir dir;
        const QString path = dir.filePath("journal.json");
        writeFile(path, bytes);
        // Created afresh in each round and before the journal, so the single expected line belongs
        // to this file alone.
        corvane::testing::LogCapture log;
        TelemetryJournal journal(path);
        EXPECT_TRUE(journal.hasGap()) << bytes.constData();
        EXPECT_TRUE(journal.entries().isEmpty());
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].startsWith(
            "app/critical: Telemetry journal unreadable, started again with a gap: "));

        journal.append(record(1));
        const QJsonObject file = readJson(path);
        // The append replaces the unreadable file with a valid one but does not clear the gap.
        EXPECT_TRUE(file["hasGap"].toBool());
        EXPECT_EQ(file["records"].toArray().size(), 1);
        EXPECT_TRUE(TelemetryJournal(path).hasGap()); // and it survives later launches
    }
}

// A file that does not exist is the normal first launch: no gap and nothing logged, unlike a file
// that exists and cannot be read.
TEST(TelemetryJournal, MissingFileOrNoPath) {
    QTemporaryDir dir;
    corvane::testing::LogCapture log;
    TelemetryJournal missing(dir.filePath("absent.json"));
    EXPECT_FALSE(missing.hasGap());
    EXPECT_TRUE(missing.entries().isEmpty());

    // Without a path the journal lives in memory only.
    TelemetryJournal memory;
    memory.append(record(1));
    EXPECT_EQ(memory.entries().size(), 1);
    // Also shows that opening the missing journal did not create its file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(TelemetryJournal, FailedWriteIsLoggedAndKeptInMemory) {
    QTemporaryDir dir;
    // A plain file stands where the journal needs a folder, so the folder cannot be created and
    // each save fails.
    writeFile(dir.filePath("blocker"), "a file where a folder should be");
    corvane::testing::LogCapture log;
    TelemetryJournal journal(dir.filePath("blocker/journal.json"));
    journal.append(record(1));
    journal.append(record(2));
    EXPECT_EQ(journal.entries().size(), 2);
    // The second append tries to save again instead of giving up after the first failure.
    ASSERT_EQ(log.lines().size(), 2); // one per failed append
    EXPECT_TRUE(log.lines()[0].startsWith("app/critical: Telemetry journal not saved: "));
}

} // namespace
