#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace corvane::CrashHandler {

// Installs, once per process, a handler for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL that writes a
// small crash record (signal, time, return addresses, the process's memory map) to a file opened
// beforehand in `directory`, then hands the signal back to the previous disposition. The handler only
// uses async-signal-safe calls: no allocation, no locks, nothing sent. Call from the GUI thread, which
// also gets an alternate stack so that a stack overflow can still be recorded. Later calls do nothing.
// Returns whether the handler is installed.
bool install(const QString& directory);

bool isInstalled();

// The record file of this process, to leave alone when collecting the records of earlier runs; empty
// before install. The process holds an exclusive lock on it for its whole life.
QString ownRecordPath();

// The bytes of a record file of an earlier run, which is deleted as it is read. Nothing, and the file is
// left alone, while a running process (this one or another instance) holds the file's lock: that
// process may still crash and write its record there.
std::optional<QByteArray> takeRecord(const QString& path);

// The suffix of record files.
inline constexpr const char* recordSuffix = ".crash";

} // namespace corvane::CrashHandler
