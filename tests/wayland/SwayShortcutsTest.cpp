#include "ActionReceiver.h"
#include "access/SwayIpc.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "platform/SwayKeyGrabber.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::ActionReceiver;
using M = ShortcutModifier;

// sway in a headless session of its own (sway-session); keys typed through the virtual-keyboard protocol
// (wtype) reach sway as a person's would, and the bindings' commands reach this process over the session bus
// as they would reach Corvane.
namespace {

const KeyCombination ctrlAltSpace{Qt::Key_Space, M::command | M::option};

// Ctrl+Alt+<key> as a person types it.
void type(const char* key) {
    QProcess wtype;
    wtype.start(QStringLiteral("wtype"), {"-M", "ctrl", "-M", "alt", "-k", key, "-m", "alt", "-m", "ctrl"});
    ASSERT_TRUE(wtype.waitForFinished(5000));
    ASSERT_EQ(wtype.exitCode(), 0) << wtype.readAllStandardError().toStdString();
}

// Corvane's shortcuts on sway, with one name recorded, and what the bindings ask of Corvane.
struct SwaySession {
    ActionReceiver receiver;
    QSignalSpy activated{&receiver, &ActionReceiver::activated};
    std::unique_ptr<SwayKeyGrabber> grabber = SwayKeyGrabber::open(SwayIpc::socketPath());
    GlobalShortcuts shortcuts{std::make_shared<InMemorySettingsStore>(), grabber.get()};

    SwaySession(ShortcutName name, const KeyCombination& keys) {
        EXPECT_TRUE(grabber);
        shortcuts.declare(name);
        shortcuts.setCombination(name, keys);
        shortcuts.onKeyUp(name, [] {});
    }
};

TEST(SwayShortcuts, TheBindingRunsTheDesktopActionAndSurvivesAReload) {
    SwaySession session(ShortcutName::translate, ctrlAltSpace);
    auto& [receiver, activated, grabber, shortcuts] = session;
    ASSERT_EQ(shortcuts.binding(ShortcutName::translate).state, ShortcutBinding::State::bound);

    type("space");
    ASSERT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.takeFirst().first().toString(), QStringLiteral("translate"));

    QSignalSpy rebound(grabber.get(), &SwayKeyGrabber::rebound);
    ASSERT_TRUE(SwayIpc::request(SwayIpc::socketPath(), SwayIpc::Message::runCommand, "reload"));
    ASSERT_TRUE(rebound.wait(5000));
    type("space");
    ASSERT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.takeFirst().first().toString(), QStringLiteral("translate"));

    // Cleared in the recorder: the binding is gone from sway (unbinding it again is refused).
    shortcuts.setCombination(ShortcutName::translate, std::nullopt);
    const auto again =
        SwayIpc::request(SwayIpc::socketPath(), SwayIpc::Message::runCommand, "unbindsym Ctrl+Mod1+space");
    ASSERT_TRUE(again && again->isArray());
    EXPECT_FALSE(again->array().first().toObject().value(QStringLiteral("success")).toBool());
}

TEST(SwayShortcuts, KeysTheConfigurationBindsStayThePersonsAndAreReportedNotSet) {
    // The session's configuration binds Ctrl+Alt+K (as "Ctrl+$mod+k", $mod being Mod1).
    SwaySession session(ShortcutName::rephrase, KeyCombination{Qt::Key_K, M::command | M::option});
    auto& [receiver, activated, grabber, shortcuts] = session;
    EXPECT_EQ(shortcuts.binding(ShortcutName::rephrase).state, ShortcutBinding::State::notBound);

    // A free combination for the same name works, which shows the refusal was about the keys alone.
    shortcuts.setCombination(ShortcutName::rephrase, ctrlAltSpace);
    EXPECT_EQ(shortcuts.binding(ShortcutName::rephrase).state, ShortcutBinding::State::bound);
    type("k");
    type("space");
    ASSERT_TRUE(activated.wait(5000));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().first().toString(), QStringLiteral("rephrase"));
}

} // namespace
