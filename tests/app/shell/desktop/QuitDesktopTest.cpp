#include "DesktopSession.h"
#include "ExecutableHome.h"
#include "kit/settings/JsonSettingsStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

struct QuitCase {
    const char* name;
    int signal;
    // The onboarding refuses to close (closing it cancels it); without it the model settings show.
    bool onboarding;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class LaunchQuit : public ::testing::TestWithParam<QuitCase> {};

} // namespace

// A logout, Ctrl+C in a terminal or a closed terminal ends the real executable through its normal quit,
// whatever window is open: exit status 0, the settings it wrote while running on disk, and the learning
// store closed (its write-ahead log folded into the database, as only a closed store leaves it).
TEST_P(LaunchQuit, ASignalQuitsNormallyWithTheSettingsAndTheStoreWritten) {
    const QuitCase& c = GetParam();
    const ExecutableHome home;
    const QString settingsPath = home.settingsPath();
    const QString database = home.dataFile(QStringLiteral("corvane.sqlite"));
    // Seen the welcome: no model download starts; the onboarding is asked for by name.
    ASSERT_TRUE(home.seed(R"({"hasSeenWelcome": true})"));

    QProcess app;
    QProcessEnvironment environment = home.environment();
    if (c.onboarding)
        environment.insert(QStringLiteral("CORVANE_SHOW_ONBOARDING"), QStringLiteral("1"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    app.start(QStringLiteral(CORVANE_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted());

    // Running: its first window is managed, its name is on the bus and its shortcuts are declared in
    // the settings.
    const auto shortcutsStored = [&] {
        return JsonSettingsStore::readFile(settingsPath).contains(QStringLiteral("shortcuts.dailyReview"));
    };
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(waitUntil(
        [&] {
            return !windowOfProcess(app.processId()).isEmpty() &&
                   bus->isServiceRegistered(QStringLiteral("org.corvane.Corvane")) && shortcutsStored();
        },
        30000))
        << "Corvane did not come up";
    ASSERT_TRUE(QFile::exists(database + QStringLiteral("-wal"))) << "the store is open while it runs";

    ::kill(static_cast<pid_t>(app.processId()), c.signal);
    ASSERT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, 30000))
        << "still running after the signal";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);

    bool unreadable = true;
    const QJsonObject settings = JsonSettingsStore::readFile(settingsPath, &unreadable);
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(settings.value(QStringLiteral("hasSeenWelcome")), QJsonValue(true));
    EXPECT_EQ(settings.value(QStringLiteral("shortcuts.correct")).toString(),
              QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_TRUE(QFile::exists(database));
    EXPECT_FALSE(QFile::exists(database + QStringLiteral("-wal"))) << "the store was not closed";
    EXPECT_FALSE(bus->isServiceRegistered(QStringLiteral("org.corvane.Corvane")));
}

INSTANTIATE_TEST_SUITE_P(Signals, LaunchQuit,
                         ::testing::Values(QuitCase{"TermDuringOnboarding", SIGTERM, true},
                                           QuitCase{"IntDuringOnboarding", SIGINT, true},
                                           QuitCase{"HupDuringOnboarding", SIGHUP, true},
                                           QuitCase{"TermWithTheSettings", SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });
