/*
 * Turns the command line into one of five roads: the self-test, a snapshot, an icon, a single
 * correction or the desktop application. Each road builds its own Qt application object, a core
 * one for the two text tools and a widget one for the others, so nothing up to the parse may rely
 * on one. The desktop road settles the Qt platform, claims the bus name, chooses the backends,
 * then hands the delegate a set of functions from which to build the rest.
 */
#include "shell/ProcessEntry.h"

#include "access/DesktopProbe.h"
#include "kit/app/LegacyMigration.h"
#include "kit/app/Log.h"
#include "kit/settings/JsonSettingsStore.h"
#include "platform/DesktopNotifier.h"
#include "platform/LoginItem.h"
#include "platform/QuitSignals.h"
#include "platform/SessionBus.h"
#include "shell/AppDelegate.h"
#include "shell/CommandLine.h"
#include "shell/LiveShellWindows.h"
#include "shell/ReviewReminder.h"
#include "shell/SelfTest.h"
#include "shell/ServicesProvider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <cstdio>

namespace corvane {

namespace {

// Works from the raw argv because the command is parsed before a Qt application object exists.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// An empty variable counts the same as an unset one, and either display server is enough.
bool hasDisplay() {
    const auto environment = QProcessEnvironment::systemEnvironment();
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

void writeError(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
}

// The renderers draw widgets: without a display they draw offscreen.
int runRenderer(int argc, char** argv, const std::function<int(const QString&)>& tool, const QString& path,
                const char* missing) {
    // QApplication picks its platform in its constructor, so the variable has to be set before it;
    // a platform chosen by the user is kept.
    if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!tool) {
        writeError(missing);
        return 1;
    }
    return tool(path);
}

int launch(int argc, char** argv) {
    const auto environment = QProcessEnvironment::systemEnvironment();
    // Also has to come before QApplication; without a value the variable is left as it is.
    if (const auto platform = qtPlatformFor(DesktopFacts::fromEnvironment(environment), environment))
        qputenv("QT_QPA_PLATFORM", *platform);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
    // The tray icon, the shortcuts and the reminder have to live on when no window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    // exit, not quit: Qt's quit first closes every window and gives up when one refuses, as the onboarding
    // does (closing it cancels it), so a logout or "Quitter" during the onboarding would leave Corvane running.
    const auto quitNow = [] { QCoreApplication::exit(0); };
    // Read by the event loop: a signal that comes while launching quits once the loop runs.
    const QuitSignals quitSignals(quitNow);
    // Reading the system's fonts takes longer than building the services; the first widget would wait
    // for it on this thread. The font database may be filled from any thread.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });

    const SessionBus::Claim claim = SessionBus::claimName();
    // A second start leaves here with status 0, before the migration, the settings or the windows
    // are reached. Other results of the claim go on.
    if (claim == SessionBus::Claim::alreadyOwned)
        return 0;

    const DesktopBackends backends = chooseBackends(DesktopFacts::gather(environment));
    if (backends.needsXWayland)
        qCWarning(lcApp, "Wayland session without XWayland (DISPLAY is not set): Corvane's panel cannot be "
                         "placed and no shortcut is bound; start the session with XWayland");
    qCInfo(lcApp, "Desktop: %s", qUtf8Printable(describe(backends)));
    auto reminder = std::make_shared<ReviewReminder>(std::make_shared<DesktopNotifier>());
    AppDelegate delegate(reminder);
    // Set after the delegate is built, since the delegate's constructor takes the reminder. The
    // captured reference needs the delegate to stay a local of this function through the event
    // loop.
    reminder->setOnOpen([&delegate] { delegate.startReview(); });
    const LoginItem loginItem = LoginItem::live();
    delegate.launch(AppDelegate::Platform{
        .environment = environment,
        .migrate =
            [environment] {
                // Takes the same path that the settings store below opens; the two have to stay in
                // step.
                LegacyMigration::runAtLaunch(environment, JsonSettingsStore::defaultFilePath());
            },
        .paths = [environment] { return CorvanePaths::live(environment); },
        .settingsStore =
            [] { return std::make_shared<JsonSettingsStore>(JsonSettingsStore::defaultFilePath()); },
        .build =
            [environment, backends](const CorvanePaths& paths, std::shared_ptr<SettingsStore> store) {
                return std::make_unique<AppEnvironment>(
                    paths, std::move(store), AppEnvironment::Parts::live(environment, paths, true, backends));
            },
        .windows =
            [backends](AppEnvironment& env) { return std::make_unique<LiveShellWindows>(env, backends); },
        .applyLoginItem = [loginItem](bool wanted) { loginItem.apply(wanted); },
        .publishServices =
            [claim](ServicesProvider& services) {
                // Without the name the launch still goes on, only the services are not published.
                if (claim == SessionBus::Claim::owned)
                    SessionBus::publish(services);
            },
        .quit = quitNow,
        .desktopActionsCapture = backends.wayland,
    });
    // QCoreApplication::exit does nothing before exec, so a signal already received by now has to
    // be caught by this test.
    if (quitSignals.wasReceived())
        return 0;
    return QApplication::exec();
}

} // namespace

int corvaneMain(int argc, char** argv, const SnapshotTools& tools) {
    const CommandLine::Command command = CommandLine::parse(argumentsOf(argc, argv));
    if (std::holds_alternative<CommandLine::SelfTest>(command)) {
        // A core application loads no platform plugin, so this works without a display.
        QCoreApplication app(argc, argv);
        return SelfTest::run();
    }
    if (const auto* snapshot = std::get_if<CommandLine::Snapshot>(&command))
        return runRenderer(argc, argv, tools.snapshot, snapshot->directory,
                           "✗ Snapshot failed: the snapshot renderer is not part of this build\n");
    if (const auto* icon = std::get_if<CommandLine::Icon>(&command))
        return runRenderer(argc, argv, tools.icon, icon->file, "✗ Icon not rendered\n");
    if (const auto* correct = std::get_if<CommandLine::Correct>(&command)) {
        // Needed for the event loop in which the correction runs.
        QCoreApplication app(argc, argv);
        return SelfTest::correct(correct->text);
    }
    return launch(argc, argv);
}

} // namespace corvane
