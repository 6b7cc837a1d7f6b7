/*
 * Diverts the log messages of one category into a list by installing a process-wide Qt message
 * handler, and passes the rest to the handler that was there before. The constructor sets the
 * category and installs the handler, and the destructor puts the old one back. The state lives at
 * namespace scope rather than in the object, so two captures must not overlap.
 */
#include "LogCapture.h"

#include <QtGlobal>

namespace corvane::testing {

namespace {

QMutex mutex;
QByteArray capturedCategory; // guarded by mutex
QStringList captured;        // guarded by mutex
QtMessageHandler previous = nullptr;

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker locker(&mutex);
        if (context.category && capturedCategory == context.category) {
            captured.append(QString::fromLatin1(levelName(type)) + QLatin1Char(' ') + message);
            return;
        }
    }
    // Reached after the lock is released, so the outer handler runs without holding the mutex.
    if (previous) {
        previous(type, context, message);
    }
}

} // namespace

LogCapture::LogCapture(const char* category) {
    QMutexLocker locker(&mutex);
    capturedCategory = category;
    captured.clear();
    previous = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous);
    QMutexLocker locker(&mutex);
    capturedCategory.clear();
}

QStringList LogCapture::lines() const {
    QMutexLocker locker(&mutex);
    return captured;
}

int LogCapture::count(const QString& fragment) const {
    QMutexLocker locker(&mutex);
    int n = 0;
    for (const QString& line : captured) {
        // Counts lines, not occurrences: "warning retry retry" adds 1 for "retry". The level
        // prefix is searched too, and an empty fragment matches every line.
        n += line.contains(fragment) ? 1 : 0;
    }
    return n;
}

} // namespace corvane::testing
