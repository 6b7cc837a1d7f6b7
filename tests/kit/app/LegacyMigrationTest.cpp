/*
 * These tests run the move from the old Tamlo folder and preferences to the Corvane ones on real
 * files in temporary directories. runAtLaunch() is tested as a whole, then moveLegacyRoot(),
 * adoptLegacySettings() and movePath() on their own. The common rule is that existing current data
 * wins and that old data is left in place when a step is refused or fails. The helpers write small
 * marker contents, so that a test can tell which file ended up under which name.
 */
#include "kit/app/LegacyMigration.h"

#include "../../support/LogCapture.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {
// Creates the parent folders first, so tests can name deep paths directly. A failed ASSERT leaves
// only this helper, not the calling test, which then goes on without the file.
void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}
// A missing file reads as a marker instead of an empty array, so an absent file can't be mistaken
// for an empty one in a comparison.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Only the data directory is set. CORVANE_HOME stays out on purpose, because setting it turns the
// migration off, as a later test shows.
QProcessEnvironment environmentFor(const QTemporaryDir& home) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    return env;
}
} // namespace

TEST(LegacyMigration, MovesFolderAndRenamesDatabaseAsOneUnit) {
    QTemporaryDir home;
    const QString legacy = home.filePath(QStringLiteral("data/Tamlo"));
    // SQLite finds the -wal and -shm files by the database's own name, so all three have to be
    // renamed together or recent writes in the log would be lost.
    write(legacy + "/tamlo.sqlite", "db");
    write(legacy + "/tamlo.sqlite-wal", "wal");
    write(legacy + "/tamlo.sqlite-shm", "shm");
    write(legacy + "/notes.txt", "n");
    const QString settings = home.filePath(QStringLiteral("config/Corvane/settings.json"));
    write(home.filePath(QStringLiteral("config/Tamlo/settings.json")), R"({"dailyGoal": 9})");

    corvane::testing::LogCapture log;
    // Only the current settings path is passed, and the environment names only the data folder, so
    // the old preferences must be located from that path, in the neighbouring Tamlo folder.
    LegacyMigration::runAtLaunch(environmentFor(home), settings);

    const QString root = home.filePath(QStringLiteral("data/Corvane"));
    EXPECT_EQ(log.lines(), (QStringList{"app/info: Moved the Tamlo folder to " + root,
                                        "app/info: Adopted the Tamlo preferences"}));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(read(root + "/corvane.sqlite"), "db");
    EXPECT_EQ(read(root + "/corvane.sqlite-wal"), "wal");
    EXPECT_EQ(read(root + "/corvane.sqlite-shm"), "shm");
    EXPECT_EQ(read(root + "/notes.txt"), "n");
    EXPECT_EQ(read(settings), R"({"dailyGoal": 9})");

    // A second launch finds nothing left to do, and says nothing.
    write(settings, R"({"dailyGoal": 3})");
    // Without this, the two lines of the first launch would still be there and the silence of the
    // second could not be checked.
    log.clear();
    LegacyMigration::runAtLaunch(environmentFor(home), settings);
    EXPECT_EQ(read(settings), R"({"dailyGoal": 3})");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(LegacyMigration, NeverSeparatesADatabaseFromItsLog) {
    QTemporaryDir home;
    const QString legacy = home.filePath(QStringLiteral("Tamlo"));
    write(legacy + "/tamlo.sqlite", "old");
    write(legacy + "/tamlo.sqlite-wal", "old-wal");
    // A database with the new name is already in the old folder, so renaming tamlo.sqlite would
    // collide with it.
    write(legacy + "/corvane.sqlite", "new");
    const CorvanePaths paths{home.filePath(QStringLiteral("Corvane"))};
    // The folder still moves; only the renaming inside it is skipped.
    EXPECT_TRUE(LegacyMigration::moveLegacyRoot(legacy, paths));
    EXPECT_EQ(read(paths.root + "/corvane.sqlite"), "new");
    // If the old log were renamed on its own, SQLite would pair old-wal with the "new" database it
    // doesn't belong to. It has to keep its old name beside the old database.
    EXPECT_FALSE(QFileInfo::exists(paths.root + "/corvane.sqlite-wal"));
    EXPECT_EQ(read(paths.root + "/tamlo.sqlite-wal"), "old-wal");
}

TEST(LegacyMigration, LeavesEverythingWhenRootExistsOrHomeIsSet) {
    QTemporaryDir home;
    write(home.filePath(QStringLiteral("data/Tamlo/tamlo.sqlite")), "db");
    // The target folder is empty, and its existence alone is enough to refuse the move.
    QDir().mkpath(home.filePath(QStringLiteral("data/Corvane")));
    EXPECT_FALSE(LegacyMigration::moveLegacyRoot(home.filePath(QStringLiteral("data/Tamlo")),
                                                 CorvanePaths{home.filePath(QStringLiteral("data/Corvane"))}));
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("data/Tamlo/tamlo.sqlite"))));

    QTemporaryDir other;
    write(other.filePath(QStringLiteral("data/Tamlo/tamlo.sqlite")), "db");
    auto env = environmentFor(other);
    // An explicit home turns the automatic move off, even though the target folder doesn't exist
    // yet.
    env.insert(QStringLiteral("CORVANE_HOME"), other.filePath(QStringLiteral("elsewhere")));
    LegacyMigration::runAtLaunch(env, other.filePath(QStringLiteral("config/Corvane/settings.json")));
    EXPECT_TRUE(QFileInfo::exists(other.filePath(QStringLiteral("data/Tamlo/tamlo.sqlite"))));
}

TEST(LegacyMigration, CurrentSettingsAlwaysWin) {
    QTemporaryDir dir;
    const QString legacy = dir.filePath(QStringLiteral("Tamlo/settings.json"));
    const QString current = dir.filePath(QStringLiteral("Corvane/settings.json"));
    write(legacy, R"({"a": 1, "b": 2})");
    write(current, R"({"c": 3})");
    // One key in the current file is enough to refuse; the two files are not merged.
    EXPECT_FALSE(LegacyMigration::adoptLegacySettings(legacy, current));
    // An empty object holds no choice to protect, so it is treated as if there were no current
    // settings.
    write(current, "{}");
    EXPECT_TRUE(LegacyMigration::adoptLegacySettings(legacy, current));
    // Adoption copies: the old file keeps its content, whereas the data folder above is moved.
    EXPECT_EQ(read(legacy), R"({"a": 1, "b": 2})");
    write(legacy, "{}");
    // Empty old settings are nothing to adopt, even when the target file doesn't exist.
    EXPECT_FALSE(LegacyMigration::adoptLegacySettings(legacy, dir.filePath(QStringLiteral("x/settings.json"))));
}

// /dev/shm is another file system than the temporary folder: a rename cannot move there.
TEST(LegacyMigration, MovesAcrossFileSystemsByCopyThenDeleteAndKeepsTheSourceWhenTheCopyFails) {
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/corvane-XXXXXX"));
    QTemporaryDir here;
    ASSERT_TRUE(elsewhere.isValid() && here.isValid());
    const QString from = elsewhere.filePath(QStringLiteral("Tamlo"));
    write(from + "/tamlo.sqlite", "db");
    // A nested file proves that the copy goes down into subfolders.
    write(from + "/sub/notes.txt", "n");
    const QString to = here.filePath(QStringLiteral("Corvane"));
    LegacyMigration::movePath(from, to);
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(read(to + "/tamlo.sqlite"), "db");
    EXPECT_EQ(read(to + "/sub/notes.txt"), "n");

    // A socket cannot be copied: the partial copy goes, the source stays whole.
    write(from + "/tamlo.sqlite", "db");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(from + "/socket");
    // sun_path is a short fixed array, so a long temporary path would overflow it in the copy
    // below. The strict comparison also leaves room for the final zero, already there from the
    // zero-initialised struct.
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::copy(socketPath.cbegin(), socketPath.cend(), address.sun_path);
    // bind() is what creates the socket file in the source folder; socket() alone leaves nothing
    // on disk to trip the copy.
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const QString second = here.filePath(QStringLiteral("Second"));
    EXPECT_THROW(LegacyMigration::movePath(from, second), LegacyMigration::MigrationError);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(read(from + "/tamlo.sqlite"), "db");
    ::close(socket);
}
