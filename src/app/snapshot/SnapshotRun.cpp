/*
 * Turns a folder path into a set of pictures, one line of text and an exit status. runSnapshots
 * makes sure an application exists, renderSnapshotReport prepares the folder and blocks on the
 * coroutine through await, and renderSnapshots runs the render steps in order over one set of
 * fixtures and one writer. A failure in a step travels as an exception up to renderSnapshotReport,
 * which turns it into the error line.
 */
#include "snapshot/SnapshotRun.h"

#include "kit/app/CorvaneError.h"
#include "snapshot/SnapshotFixtures.h"
#include "snapshot/SnapshotOnboarding.h"
#include "snapshot/SnapshotPanels.h"
#include "snapshot/SnapshotWindows.h"
#include "snapshot/SnapshotWriter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <unistd.h>

namespace corvane {

namespace {

QByteArray failureLine(const QString& description) {
    return (QStringLiteral("✗ Snapshot failed: ") + description + QLatin1Char('\n')).toUtf8();
}

// Drives the task on a local event loop; the render steps' own tasks progress while it waits.
template <typename T> T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    // The lambda needs a name: its coroutine reaches the captured locals through the closure
    // object, which must still exist when the task resumes.
    auto drive = [&]() -> QCoro::Task<> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto driver = drive();
    // A task that finished without suspending has already called quit(), which does nothing on a
    // loop not yet running; exec() would then never return.
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace

QCoro::Task<int> renderSnapshots(SnapshotWriter& writer) {
    const std::unique_ptr<SnapshotFixtures> fixtures =
        co_await SnapshotFixtures::make(SnapshotFixtures::instant());
    // co_await is not allowed inside a catch block, so the exception is kept until the fixtures
    // are closed and rethrown after that.
    std::exception_ptr failure;
    try {
        co_await renderPanels(*fixtures, writer);
        renderMenuAndWindows(*fixtures, writer);
        renderOnboarding(*fixtures, writer);
    } catch (...) {
        failure = std::current_exception();
    }
    // The demo runs still held end here, so that nothing of the run outlives it.
    co_await fixtures->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return writer.count();
}

SnapshotReport renderSnapshotReport(const QString& directory) {
    const QString path = QFileInfo(directory).absoluteFilePath();
    if (QFileInfo(path).exists() && !QFileInfo(path).isDir())
        return {1, {}, failureLine(path + QStringLiteral(": exists and is not a folder"))};
    if (!QDir().mkpath(path))
        return {1, {}, failureLine(path + QStringLiteral(": the folder could not be created"))};
    SnapshotWriter writer{QDir(path)};
    try {
        const int count = await(renderSnapshots(writer));
        return {0, (QStringLiteral("✓ %1 snapshots in %2\n").arg(count).arg(path)).toUtf8(), {}};
    } catch (...) {
        return {1, {}, failureLine(describeError(std::current_exception()))};
    }
}

int runSnapshots(const QString& directory) {
    std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so both must outlive it.
        static int argc = 1;
        static char name[] = "corvane";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    const SnapshotReport report = renderSnapshotReport(directory);
    const QByteArray& line = report.exitCode == 0 ? report.standardOutput : report.standardError;
    const int fd = report.exitCode == 0 ? STDOUT_FILENO : STDERR_FILENO;
    // write may accept only part of the line, so the loop resumes at the first unsent byte; an
    // error ends it and leaves the exit status as it was.
    for (qsizetype written = 0; written < line.size();) {
        const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    // The process ends with its line: nothing else runs after the report.
    ::_exit(report.exitCode);
}

} // namespace corvane
