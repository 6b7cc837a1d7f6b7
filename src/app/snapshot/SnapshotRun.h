#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDir>
#include <QString>

namespace corvane {

class SnapshotWriter;

// The `--snapshot DIR` mode: renders the interface's demo states into PNG files of DIR from demo data and
// inert services, never touching the person's own settings, history or models.

// What one run ends with: the exit status and the one line for standard output (success) or standard
// error (failure).
struct SnapshotReport {
    int exitCode = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Creates the folder (with its parents), renders every state and reports; files written before a failure
// stay. Needs a QApplication; runs its own event loop while rendering. GUI thread only.
SnapshotReport renderSnapshotReport(const QString& directory);

// Renders every state through the writer; returns the number of files written. Throws the first failure.
QCoro::Task<int> renderSnapshots(SnapshotWriter& writer);

// The process entry of the mode: makes the application (offscreen when there is no display) unless one
// exists, renders, writes the report's line unbuffered and ends the process at once with its status.
int runSnapshots(const QString& directory);

} // namespace corvane
