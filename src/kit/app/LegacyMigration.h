#pragma once

#include "kit/app/CorvanePaths.h"

#include <QProcessEnvironment>

#include <stdexcept>

namespace corvane::LegacyMigration {

// Carries data left under the former name over to the current one, at every launch; does nothing
// once nothing is left. Skipped entirely when CORVANE_HOME is set.

inline constexpr const char* legacyFolderName = "Tamlo";
inline constexpr const char* legacyDatabaseName = "tamlo.sqlite";

// A file-system step that failed; the message is English, for the log.
struct MigrationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Former data folder beside the root, former settings file beside ours. Logs outcomes; never throws.
void runAtLaunch(const QProcessEnvironment& environment, const QString& settingsFile);

// Moves the former folder into the root's place (unless the root exists) and renames the former
// database with its -wal and -shm companions as one unit. True when the folder was moved.
bool moveLegacyRoot(const QString& legacyFolder, const CorvanePaths& paths);

// Copies the former settings file into ours when ours is missing or empty. True when adopted.
bool adoptLegacySettings(const QString& legacySettingsFile, const QString& settingsFile);

// Rename, or copy then delete when the rename cannot cross file systems. Throws MigrationError.
void movePath(const QString& from, const QString& to);

} // namespace corvane::LegacyMigration
