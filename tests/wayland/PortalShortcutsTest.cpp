#include "access/desktop/FieldApp.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "platform/PortalKeyGrabber.h"
#include "settings/ShortcutRecorder.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using M = ShortcutModifier;
using corvane::test::processUntil;

// The GlobalShortcuts portal as KDE Plasma 6 and GNOME 48 offer it, played by a stand-in on the session's bus
// (sway's session has no portal of its own): the desktop owns the keys, Corvane asks.
namespace {

struct StandInPortal {
    QProcess process;
    explicit StandInPortal(uint version = 2) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(CORVANE_PORTAL_STANDIN), QString::number(version)});
        EXPECT_TRUE(process.waitForReadyRead(10000));
        EXPECT_EQ(process.readLine().trimmed(), "ready");
    }
    ~StandInPortal() {
        process.kill();
        process.waitForFinished(3000);
        // The bus lets the name go on its own time: the next stand-in must find it free.
        processUntil([] {
            return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.portal.Desktop"));
        });
    }
    QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.corvane.test.Portal"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message);
    }
    QStringList calls() { return call(QStringLiteral("Calls")).arguments().value(0).toStringList(); }
};

const KeyCombination ctrlAltSpace{Qt::Key_Space, M::command | M::option};

TEST(PortalShortcuts, TheDesktopBindsOnlyWhatItLacksAndItsKeysAreTheOnesShown) {
    StandInPortal portal;
    auto store = std::make_shared<InMemorySettingsStore>();
    int corrections = 0;
    {
        auto grabber = PortalKeyGrabber::open();
        ASSERT_TRUE(grabber);
        EXPECT_EQ(grabber->version(), 2u);
        GlobalShortcuts shortcuts(store, grabber.get());
        QSignalSpy settled(grabber.get(), &KeyGrabber::settled);
        for (const ShortcutName name : {ShortcutName::correct, ShortcutName::translate}) {
            shortcuts.declare(name);
            shortcuts.onKeyUp(name, [&corrections, name] { corrections += name == ShortcutName::correct; });
            // Waiting for the desktop (and the person in its dialog): never shown as working before it said
            // so.
            EXPECT_EQ(shortcuts.binding(name).state, ShortcutBinding::State::pending);
        }
        shortcuts.setCombination(ShortcutName::correct, ctrlAltSpace);
        ASSERT_TRUE(processUntil([&] { return settled.size() == 2; }));
        EXPECT_EQ(shortcuts.binding(ShortcutName::correct).state, ShortcutBinding::State::bound);
        EXPECT_EQ(shortcuts.binding(ShortcutName::translate).state, ShortcutBinding::State::bound);
        // The keys the desktop chose, in its words, not the preferred trigger.
        EXPECT_EQ(grabber->boundKeysText(ShortcutName::correct),
                  QStringLiteral("Desktop keys for CTRL+ALT+space"));
        EXPECT_EQ(ShortcutBindingText::boundKeys(shortcuts.binding(ShortcutName::correct)),
                  QStringLiteral("Desktop keys for CTRL+ALT+space"));

        // The host registry first, one session under the stable token, and one request for both names.
        const QStringList calls = portal.calls();
        ASSERT_GE(calls.size(), 4);
        EXPECT_EQ(calls.mid(0, 3),
                  (QStringList{QStringLiteral("Register org.corvane.Corvane"),
                               QStringLiteral("CreateSession corvane"), QStringLiteral("ListShortcuts")}));
        EXPECT_EQ(calls.filter(QStringLiteral("BindShortcuts")),
                  QStringList{QStringLiteral("BindShortcuts correct,translate")});

        // Activated is the press, Deactivated the release that starts the job.
        QSignalSpy released(grabber.get(), &KeyGrabber::namedReleased);
        portal.call(QStringLiteral("Press"), {QStringLiteral("correct")});
        portal.call(QStringLiteral("Release"), {QStringLiteral("correct")});
        ASSERT_TRUE(released.wait(5000));
        EXPECT_EQ(corrections, 1);
    }

    // The next launch finds its shortcuts in the desktop and asks for nothing.
    auto grabber = PortalKeyGrabber::open();
    ASSERT_TRUE(grabber);
    GlobalShortcuts shortcuts(store, grabber.get());
    shortcuts.declare(ShortcutName::correct);
    shortcuts.onKeyUp(ShortcutName::correct, [] {});
    EXPECT_EQ(shortcuts.binding(ShortcutName::correct).state, ShortcutBinding::State::bound);
    EXPECT_EQ(portal.calls().filter(QStringLiteral("BindShortcuts")).size(), 1);
}

// The settings' recorder where the desktop owns the keys: it shows the desktop's keys, never records over
// them, and its "Modifier" opens the desktop's dialog where the portal has one (version 2); with version 1
// it says where to change them instead.
TEST(PortalShortcuts, TheRecorderShowsTheDesktopsKeysAndLeavesTheirChangeToTheDesktop) {
    for (const uint version : {2u, 1u}) {
        SCOPED_TRACE(version);
        StandInPortal portal(version);
        auto grabber = PortalKeyGrabber::open();
        ASSERT_TRUE(grabber);
        GlobalShortcuts shortcuts(std::make_shared<InMemorySettingsStore>(), grabber.get());
        QSignalSpy settled(grabber.get(), &KeyGrabber::settled);
        shortcuts.declare(ShortcutName::correct);
        shortcuts.onKeyUp(ShortcutName::correct, [] {});
        ShortcutRecorder recorder(shortcuts, ShortcutName::correct);
        // While the desktop asks, nothing is offered: the answer is the desktop's.
        EXPECT_EQ(recorder.face().click, ShortcutRecording::Click::nothing);
        ASSERT_TRUE(processUntil([&] { return settled.size() == 1; }));

        EXPECT_EQ(recorder.shownText(), QStringLiteral("Desktop keys for CTRL+ALT+space"));
        EXPECT_TRUE(recorder.clearRect().isEmpty()) << "only the desktop takes its keys away";
        QTest::mouseClick(&recorder, Qt::LeftButton, {}, recorder.rect().center());
        EXPECT_FALSE(recorder.isRecording()) << "a bound shortcut's keys are the desktop's to change";
        if (version >= 2) {
            EXPECT_EQ(recorder.face().link, QStringLiteral("Modifier"));
            EXPECT_TRUE(recorder.noteRect().isEmpty());
            ASSERT_TRUE(
                processUntil([&] { return portal.calls().contains(QStringLiteral("ConfigureShortcuts")); }));
        } else {
            EXPECT_TRUE(recorder.linkRect().isEmpty());
            EXPECT_EQ(recorder.face().note,
                      QStringLiteral("À changer dans les réglages de raccourcis du bureau."));
            EXPECT_TRUE(QRectF(recorder.rect()).contains(recorder.noteRect()));
            EXPECT_FALSE(portal.calls().contains(QStringLiteral("ConfigureShortcuts")));
        }
        EXPECT_TRUE(QRectF(recorder.rect()).contains(recorder.textRect()));
    }
}

} // namespace
