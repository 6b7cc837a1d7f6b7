/*
 * Moves the data folder and copies the settings file left under the former name. At launch the
 * folder goes first, then the settings, and a failed move is logged without stopping the second
 * step. Inside the moved folder the database and its companions are renamed together or put back.
 * The checks before each step make later launches find nothing to do, since current data is not
 * overwritten.
 */
#include "kit/app/LegacyMigration.h"

#include "kit/app/AtomicFile.h"
#include "kit/app/Log.h"
#include "kit/settings/JsonSettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace corvane::LegacyMigration {

namespace {

// QFileInfo::exists() follows links and is false for a dangling one, which still occupies the
// name.
bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

void copyTree(const QString& from, const QString& to) {
    const QFileInfo info(from);
    // A link to a folder is not entered, so a link back to a parent cannot make the recursion
    // endless.
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir().mkpath(to))
            throw MigrationError("cannot create " + to.toStdString());
        const QDir dir(from);
        // Hidden and System bring in dot files and dangling links, which the default listing
        // leaves out; a missed entry would be lost when the source is deleted.
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            copyTree(dir.filePath(name), to + QLatin1Char('/') + name);
        return;
    }
    if (!QFile::copy(from, to))
        throw MigrationError("cannot copy " + from.toStdString() + " to " + to.toStdString());
}

void removeTree(const QString& path) {
    const QFileInfo info(path);
    // For a link to a folder the link itself is removed, not the files it points to.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

void movePath(const QString& from, const QString& to) {
    if (QDir().rename(from, to))
        return;
    if (!exists(from))
        throw MigrationError("nothing to move at " + from.toStdString());
    // Besides giving a clear message, this protects the clean-up below: past this point nothing
    // stood at the target, so what removeTree(to) deletes is the partial copy.
    if (exists(to))
        throw MigrationError("something already exists at " + to.toStdString());
    // Most likely another file system: copy, and delete the source only once the copy is whole.
    try {
        copyTree(from, to);
    } catch (...) {
        removeTree(to);
        throw;
    }
    removeTree(from);
}

bool moveLegacyRoot(const QString& legacyFolder, const CorvanePaths& paths) {
    // An existing root is left alone, even an empty one: the two folders are not merged.
    if (!exists(legacyFolder) || exists(paths.root))
        return false;
    const QString parent = QFileInfo(paths.root).absolutePath();
    if (!QDir().mkpath(parent))
        throw MigrationError("cannot create " + parent.toStdString());
    movePath(legacyFolder, paths.root);

    // The database and its write-ahead log belong together: a -wal attached to another database, or
    // a database separated from its -wal, loses committed data. Rename all three or none.
    const QString legacyDatabase = paths.root + QLatin1Char('/') + QLatin1String(legacyDatabaseName);
    const QString database = paths.database();
    const QStringList companions{QStringLiteral("-wal"), QStringLiteral("-shm")};
    // A folder without a database still counts as moved.
    if (!exists(legacyDatabase))
        return true;
    // The three target names are tested before the first rename. A lone "corvane.sqlite-wal" is
    // enough to keep the former names, since it would otherwise attach to the renamed database.
    for (const QString& suffix : QStringList{QString()} + companions)
        if (exists(database + suffix)) {
            qCWarning(lcApp, "Kept %s under its former name: %s already exists", legacyDatabaseName,
                      qPrintable(QFileInfo(database + suffix).fileName()));
            return true;
        }
    QStringList moved;
    try {
        for (const QString& suffix : companions)
            if (exists(legacyDatabase + suffix)) {
                movePath(legacyDatabase + suffix, database + suffix);
                moved << suffix;
            }
        // The database goes last, so if a rename fails only companions have changed name, and the
        // list says which to put back.
        movePath(legacyDatabase, database);
    } catch (...) {
        for (const QString& suffix : moved)
            QDir().rename(database + suffix, legacyDatabase + suffix);
        throw;
    }
    return true;
}

bool adoptLegacySettings(const QString& legacySettingsFile, const QString& settingsFile) {
    bool legacyUnreadable = false;
    const QJsonObject legacy = JsonSettingsStore::readFile(legacySettingsFile, &legacyUnreadable);
    if (legacyUnreadable || legacy.isEmpty())
        return false;
    // Current settings always win, even a single key; an unreadable current file is not ours to replace.
    bool currentUnreadable = false;
    // The order matters: readFile() on the left sets the flag that the right side then tests.
    if (!JsonSettingsStore::readFile(settingsFile, &currentUnreadable).isEmpty() || currentUnreadable)
        return false;
    QFile source(legacySettingsFile);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The bytes are copied as they are, not written again from the parsed object. An empty
    // optional means success, so the negation returns true when the file was written.
    return !writeFileAtomically(settingsFile, source.readAll());
}

void runAtLaunch(const QProcessEnvironment& environment, const QString& settingsFile) {
    // Same emptiness test as live(), so below this line the root is the "Corvane" folder of the
    // data home.
    if (!environment.value(QString::fromLatin1(CorvanePaths::homeEnvironmentKey)).isEmpty())
        return;
    const CorvanePaths paths = CorvanePaths::live(environment);
    // A root of /home/u/.local/share/Corvane gives /home/u/.local/share/Tamlo.
    const QString legacyFolder =
        QFileInfo(paths.root).absolutePath() + QLatin1Char('/') + QLatin1String(legacyFolderName);
    try {
        if (moveLegacyRoot(legacyFolder, paths))
            qCInfo(lcApp, "Moved the Tamlo folder to %s", qPrintable(paths.root));
    } catch (const std::exception& error) {
        qCCritical(lcApp, "Could not move the Tamlo folder: %s", error.what());
    }

    const QString settingsFolder = QFileInfo(settingsFile).absolutePath();
    // Goes up one folder and down into the former one: /home/u/.config/Corvane/a.json gives
    // /home/u/.config/Tamlo/a.json.
    const QString legacySettings = QFileInfo(settingsFolder).absolutePath() + QLatin1Char('/') +
                                   QLatin1String(legacyFolderName) + QLatin1Char('/') +
                                   QFileInfo(settingsFile).fileName();
    if (adoptLegacySettings(legacySettings, settingsFile))
        qCInfo(lcApp, "Adopted the Tamlo preferences");
}

} // namespace corvane::LegacyMigration
