/*
 * Exercises the desktop integration over a real session bus: notifications, the application's own
 * bus service and the autostart entry. The test process plays both ends, acting as notification
 * server in the first test and as the running instance in the second. Replies and incoming calls
 * are therefore handled only while its event loop turns, which is why the tests wait by polling
 * instead of blocking. The bus connection is shared by the whole process, so each test that
 * registers a name or an object removes it at the end.
 */
#include "platform/DesktopNotifier.h"
#include "platform/LoginItem.h"
#include "platform/SessionBus.h"
#include "shell/AppDelegate.h"
#include "shell/LiveShellWindows.h"
#include "shell/ServicesProvider.h"
#include "shell/ShellFixtures.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::FakeServices;

// Polls every 20 ms while the event loop keeps running, so bus calls and timers are served in
// between. The condition is evaluated once more at the end, which accepts one that came true
// during the last wait. It must therefore be repeatable and free of side effects.
bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(20);
    return condition();
}

// A notification server of our own on the private bus: keeps what it is sent.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Received {
        uint replacesID;
        QString summary, body;
        QVariantMap hints;
    };
    // Keeps every call, replacements included, whereas open holds just the ids still showing. Two
    // reminders where the second replaces the first give two entries here and one there.
    QList<Received> received;
    QSet<uint> open;
    uint lastID = 0;

public Q_SLOTS:
    // The object is registered with ExportScriptableContents, so a slot or signal without
    // Q_SCRIPTABLE would not be visible on the bus.
    Q_SCRIPTABLE uint Notify(const QString&, uint replacesID, const QString&, const QString& summary,
                             const QString& body, const QStringList&, const QVariantMap& hints, int) {
        received.append({replacesID, summary, body, hints});
        // An id is reused only while its notification is still open. The first call passes 0 and
        // gets 1; a second call replacing 1 gets 1 again. Had 1 been closed in between, the answer
        // would be 2.
        const uint id = replacesID != 0 && open.contains(replacesID) ? replacesID : ++lastID;
        open.insert(id);
        return id;
    }
    Q_SCRIPTABLE void CloseNotification(uint id) { open.remove(id); }
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // Qt D-Bus sends non-const reference parameters back as the values of the reply.
    Q_SCRIPTABLE void GetServerInformation(QString& name, QString& vendor, QString& version, QString& spec) {
        name = vendor = QStringLiteral("test");
        version = spec = QStringLiteral("1.2");
    }

Q_SIGNALS:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString& action);
};

TEST(EntryDesktopTest, ReminderReachesTheNotificationServerAndOnlyOneStays) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    NotificationServer server;
    // The object is in place before the name is claimed, so a client that sees the name also finds
    // something to call.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportScriptableContents));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    QDateTime now(QDate(2026, 5, 4), QTime(8, 0));
    auto notifier = std::make_shared<DesktopNotifier>();
    // The reminder reads its time from now by reference. Moving the variable and calling
    // checkClock() stands in for the passing of hours: 8:00 is before the midday reminder, 12:30
    // is after it.
    ReviewReminder reminder(notifier, [&] { return now; });
    int opened = 0;
    reminder.setOnOpen([&] { ++opened; });
    reminder.schedule(ReminderTime::midday, true);
    now = QDateTime(QDate(2026, 5, 4), QTime(12, 30));
    reminder.checkClock();
    ASSERT_TRUE(waitFor([&] { return server.received.size() == 1; }));
    // This reference points into the list and must not be used after the next Notify, which
    // appends and may move the entries.
    const auto& first = server.received[0];
    EXPECT_EQ(first.summary, QStringLiteral("Ta révision du jour est prête"));
    EXPECT_EQ(first.body, QStringLiteral("Quelques cartes tirées de tes fautes répétées. 2 min."));
    EXPECT_EQ(first.hints.value(QStringLiteral("x-corvane-identifier")).toString(),
              QStringLiteral("corvane.daily-review"));
    // Let the answer with the id come back before the next day's reminder.
    QTest::qWait(100);
    now = QDateTime(QDate(2026, 5, 5), QTime(12, 31));
    reminder.checkClock();
    ASSERT_TRUE(waitFor([&] { return server.received.size() == 2; }));
    // The second reminder names id 1, so the notifier has kept the id from the first answer. That
    // is what leaves a single notification open.
    EXPECT_EQ(server.received[1].replacesID, 1u);
    EXPECT_EQ(server.open.size(), 1);

    // A click on it opens the review.
    Q_EMIT server.ActionInvoked(1, QStringLiteral("default"));
    // The signal travels over the bus to the notifier, so the review does not open at once.
    EXPECT_TRUE(waitFor([&] { return opened == 1; }));

    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

TEST(EntryDesktopTest, ServicesOverTheBusStartARequestAndASecondLaunchActivatesTheFirst) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name has to be owned before anything else: dbus-send addresses it, and the second launch
    // finds this instance through it.
    ASSERT_EQ(SessionBus::claimName(bus), SessionBus::Claim::owned);

    FakeServices services;
    services.provisioner->isInstalled = true;
    // Replies are queued in the order of the engine's calls: the correction first, then its
    // explanation pass.
    services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    services.scripted->add(ScriptedReply::withText(R"({"mistakes": []})"));
    auto environment = services.environment();
    LiveShellWindows windows(*environment);
    windows.createPanel(*environment, {});
    int activations = 0;
    // The callbacks hold windows and activations by reference, so both are declared first and
    // outlive the provider.
    ServicesProvider provider([&](WritingMode mode, const QString& text) { windows.run(mode, text); },
                              [&] { ++activations; });
    SessionBus::publish(provider, bus);

    // Another client calls the method, as a desktop action or a script would.
    QProcess client;
    client.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--dest=org.corvane.Corvane"),
                  QStringLiteral("--type=method_call"), QStringLiteral("/org/corvane/Corvane"),
                  QStringLiteral("org.corvane.Corvane.correctSelection"),
                  QStringLiteral("string:I has a cat.")});
    // Blocking is fine here, since dbus-send does not wait for a reply unless asked to print one.
    // The call itself is handled in the wait that follows.
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    ASSERT_TRUE(waitFor([&] { return !services.scripted->calls().isEmpty(); }));
    EXPECT_TRUE(services.scripted->calls().first().request.user.contains(QStringLiteral("I has a cat.")));
    ASSERT_TRUE(waitFor([&] { return services.scripted->calls().size() == 2; })); // its explanation pass

    // An empty text does nothing.
    client.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--dest=org.corvane.Corvane"),
                  QStringLiteral("--type=method_call"), QStringLiteral("/org/corvane/Corvane"),
                  QStringLiteral("org.corvane.Corvane.rephraseSelection"), QStringLiteral("string:")});
    ASSERT_TRUE(client.waitForFinished(10000));
    // There is no event to wait for when nothing should happen, so a short pause gives an unwanted
    // request time to show up.
    QTest::qWait(100);
    EXPECT_EQ(services.scripted->calls().size(), 2);

    // The real executable, started again: it asks this instance to come forward and exits at once.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the second process at the fixture's folder instead of the user's own data.
    env.insert(QStringLiteral("CORVANE_HOME"), services.root.path());
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(CORVANE_EXECUTABLE), {});
    bool exited = false;
    QDeadlineTimer deadline(20000);
    // The assignment inside the condition keeps the last state seen, so exited tells a finished
    // process from a timeout. A process that could not start is NotRunning too; the activation
    // count below shows that it really ran and called.
    while (!deadline.hasExpired() && !(exited = second.state() == QProcess::NotRunning))
        QTest::qWait(20); // keeps answering the bus while the second process calls us
    ASSERT_TRUE(exited);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(activations, 1);

    bus.unregisterObject(QStringLiteral("/org/corvane/Corvane"));
    bus.unregisterService(QStringLiteral("org.corvane.Corvane"));
}

TEST(EntryDesktopTest, LoginItemFollowsTheSetting) {
    FakeServices services;
    services.settingsStore->set(QStringLiteral("hasSeenWelcome"), true);
    services.provisioner->isInstalled = true;
    // The autostart folder lies under the fixture's root, which leaves the real session's login
    // items alone.
    const LoginItem item(services.root.path() + QStringLiteral("/autostart"),
                         QStringLiteral(CORVANE_EXECUTABLE));
    AppDelegate delegate(std::make_shared<ReviewReminder>(std::make_shared<DesktopNotifier>()));
    // The hooks capture services and item by reference; both are declared before the delegate and
    // outlive it. The setting reaches the file only through applyLoginItem.
    delegate.launch(AppDelegate::Platform{
        .paths = [&] { return services.paths(); },
        .settingsStore = [&] { return services.settingsStore; },
        .build = [&](const CorvanePaths&, std::shared_ptr<SettingsStore>) { return services.environment(); },
        .windows = [](AppEnvironment& env) { return std::make_unique<LiveShellWindows>(env); },
        .applyLoginItem = [&](bool wanted) { item.apply(wanted); },
    });
    // Launching with the setting untouched must not create an entry.
    EXPECT_FALSE(QFileInfo::exists(item.filePath()));
    delegate.environment()->settings->setLaunchesAtLogin(true);
    ASSERT_TRUE(waitFor([&] { return item.isEnabled(); }));
    delegate.environment()->settings->setLaunchesAtLogin(false);
    // Turning the setting off removes the file itself rather than marking the entry as disabled.
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(item.filePath()); }));
}

} // namespace
} // namespace corvane

#include "EntryDesktopTest.moc"
