#include "snapshot/SnapshotRun.h"

#include "design/CorvanePalette.h"
#include "kit/app/CorvaneError.h"
#include "menubar/MenuPopoverView.h"
#include "quickmenu/QuickMenuView.h"
#include "snapshot/SnapshotDemos.h"
#include "snapshot/SnapshotFixtures.h"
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

// The quick menu over its own model: the view owns the model it shows.
std::unique_ptr<QWidget> quickMenuView(bool languagesOpen, const CorvanePalette& palette,
                                       ThemeEnvironment environment) {
    auto model = SnapshotDemos::quickMenu(languagesOpen);
    auto view = std::make_unique<QuickMenuView>(*model);
    model.release()->setParent(view.get());
    environment.palette = palette;
    view->setEnvironment(environment);
    return view;
}

std::unique_ptr<QWidget> menuPopover(SnapshotFixtures& fixtures, std::optional<QString> updateVersion,
                                     ThemeEnvironment environment) {
    auto view = std::make_unique<MenuPopoverView>(*fixtures.settings, MenuActions{});
    view->setSnapshot(fixtures.progress->snapshot());
    view->setUpdateReminder(updateVersion);
    environment.palette = CorvanePalette::givre();
    view->setEnvironment(environment);
    return view;
}

void renderMenuAndWindows(SnapshotFixtures& fixtures, SnapshotWriter& writer) {
    const struct {
        const char* name;
        const CorvanePalette& palette;
    } menus[] = {{"graphite", CorvanePalette::graphite()}, {"givre", CorvanePalette::givre()}};
    for (const auto& menu : menus)
        writer.save(QStringLiteral("quick-menu-") + QLatin1String(menu.name), menu.palette.isDark,
                    std::nullopt, [&](const ThemeEnvironment& environment) {
                        return quickMenuView(false, menu.palette, environment);
                    });
    writer.save(QStringLiteral("quick-menu-languages"), CorvanePalette::graphite().isDark, std::nullopt,
                [](const ThemeEnvironment& environment) {
                    return quickMenuView(true, CorvanePalette::graphite(), environment);
                });
    writer.save(QStringLiteral("menu"), false, std::nullopt, [&](const ThemeEnvironment& environment) {
        return menuPopover(fixtures, std::nullopt, environment);
    });
    writer.save(QStringLiteral("menu-update"), false, std::nullopt, [&](const ThemeEnvironment& environment) {
        return menuPopover(fixtures, QStringLiteral("0.3.0"), environment);
    });
}

// Drives the task on a local event loop; the render steps' own tasks progress while it waits.
template <typename T> T await(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    auto drive = [&]() -> QCoro::Task<> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    };
    auto driver = drive();
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace

QCoro::Task<int> renderSnapshots(SnapshotWriter& writer) {
    const std::unique_ptr<SnapshotFixtures> fixtures =
        co_await SnapshotFixtures::make(QDateTime::currentDateTimeUtc());
    renderMenuAndWindows(*fixtures, writer);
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
        static int argc = 1;
        static char name[] = "corvane";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    const SnapshotReport report = renderSnapshotReport(directory);
    const QByteArray& line = report.exitCode == 0 ? report.standardOutput : report.standardError;
    const int fd = report.exitCode == 0 ? STDOUT_FILENO : STDERR_FILENO;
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
