/*
 * Types keys through one shared portal keyboard and checks what KGlobalAccelKeyGrabber signals,
 * first with the grabber alone, then with GlobalShortcuts on top of it. A made-up second
 * component, registered over D-Bus, plays the rival that takes keys before or after Corvane. The
 * desktop's shortcut service is shared state: a combination has to be given up by one holder
 * before another can be granted it.
 */
#include "access/RemoteDesktopKeyboard.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "platform/KGlobalAccelKeyGrabber.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QCoroTask>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace corvane;
using M = ShortcutModifier;

// KDE's shortcut service inside a headless kwin_wayland, keys typed through the desktop portal's
// RemoteDesktop keyboard as a person's would be: what reaches Corvane is what KWin itself delivers.
namespace {

// X11 keysyms. A printable ASCII character has its own code, so 0x6b is a lowercase k.
constexpr quint32 controlL = 0xffe3, altL = 0xffe9, space = 0x20, letterK = 0x6b;
const KeyCombination ctrlAltSpace{Qt::Key_Space, M::command | M::option};
const KeyCombination ctrlAltK{Qt::Key_K, M::command | M::option};

// Started at first use and kept for the tests that follow. If the start fails, the next call tries
// again. ASSERT_TRUE cannot be used here because the function returns a value.
RemoteDesktopKeyboard& keyboard() {
    static RemoteDesktopKeyboard keyboard;
    if (!keyboard.isStarted())
        EXPECT_TRUE(QCoro::waitFor(keyboard.start()));
    return keyboard;
}

// Another component of the desktop taking a combination first.
QList<int> takeForOtherComponent(const KeyCombination& keys) {
    // The service reads the four strings by position: component, action, then the readable name of
    // each.
    const QStringList id{QStringLiteral("othertool"), QStringLiteral("launch"), QStringLiteral("Other tool"),
                         QStringLiteral("Launch")};
    auto call = [&](const QString& method, QVariantList arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"),
                                                              QStringLiteral("/kglobalaccel"),
                                                              QStringLiteral("org.kde.KGlobalAccel"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message);
    };
    // The action has to be registered before keys can be set for it.
    call(QStringLiteral("doRegister"), {id});
    // The answer lists the keys really granted, so callers compare it with the one key they asked
    // for. A failed call gives an empty list, which fails that comparison.
    const QDBusReply<QList<int>> granted = call(
        QStringLiteral("setShortcut"), {id, QVariant::fromValue(QList<int>{*kglobalaccelKeyCode(keys)}), 6u});
    return granted.value();
}

TEST(KdeShortcuts, PressAndReleaseOfTheKeysBothArriveWhateverWindowIsActive) {
    auto grabber = KGlobalAccelKeyGrabber::open();
    ASSERT_TRUE(grabber);
    ASSERT_EQ(grabber->grab(ctrlAltSpace), KeyGrabber::Result::grabbed);
    QSignalSpy pressed(grabber.get(), &KeyGrabber::pressed);
    QSignalSpy released(grabber.get(), &KeyGrabber::released);

    auto& keys = keyboard();
    // Sent one by one, not as a chord, so that Space is still down when the test checks that no
    // release has been signalled.
    keys.sendKeysym(controlL, true);
    keys.sendKeysym(altL, true);
    keys.sendKeysym(space, true);
    ASSERT_TRUE(pressed.wait(5000));
    EXPECT_EQ(pressed.first().first().value<KeyCombination>(), ctrlAltSpace);
    EXPECT_TRUE(released.isEmpty()) << "released while the key is still down";
    keys.sendKeysym(space, false);
    keys.sendKeysym(altL, false);
    keys.sendKeysym(controlL, false);
    ASSERT_TRUE(released.wait(5000));
    EXPECT_EQ(released.first().first().value<KeyCombination>(), ctrlAltSpace);
    // Holding the keys down counts as one press.
    EXPECT_EQ(pressed.size(), 1);

    // Once let go, the keys are the desktop's again for whoever takes them.
    grabber->ungrab(ctrlAltSpace);
    // The other component is granted the key only if the ungrab reached the service and did not
    // just change Corvane's own state.
    EXPECT_EQ(takeForOtherComponent(ctrlAltSpace), QList<int>{*kglobalaccelKeyCode(ctrlAltSpace)});
}

TEST(KdeShortcuts, ACombinationAnotherComponentHoldsIsReportedNotSet) {
    // KRunner's Alt+Space as Plasma ships it, and one that another program took at run time.
    ASSERT_EQ(takeForOtherComponent(ctrlAltK), QList<int>{*kglobalaccelKeyCode(ctrlAltK)});
    auto grabber = KGlobalAccelKeyGrabber::open();
    ASSERT_TRUE(grabber);
    for (const KeyCombination& held : {KeyCombination{Qt::Key_Space, M::option}, ctrlAltK})
        EXPECT_EQ(grabber->grab(held), KeyGrabber::Result::heldElsewhere) << held.storageText().toStdString();

    // Nothing of the refused combination reaches Corvane: the other component still gets its key.
    QSignalSpy pressed(grabber.get(), &KeyGrabber::pressed);
    auto& keys = keyboard();
    // The refused keys go first and the granted ones second, as a marker. Once the marker's press
    // arrives, a press for Ctrl+Alt+K would have been signalled already, so a count of one shows
    // that it was not delivered, without waiting for a timeout.
    EXPECT_TRUE(keys.sendChord({controlL, altL, letterK}));
    ASSERT_TRUE(grabber->grab(ctrlAltSpace) == KeyGrabber::Result::grabbed);
    EXPECT_TRUE(keys.sendChord({controlL, altL, space}));
    ASSERT_TRUE(pressed.wait(5000));
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed.first().first().value<KeyCombination>(), ctrlAltSpace);
    // Leaves the combination free for whoever asks next.
    grabber->ungrab(ctrlAltSpace);
}

TEST(KdeShortcuts, ARestartedCorvaneGetsItsRecordedKeysBackAndTheyWork) {
    auto store = std::make_shared<InMemorySettingsStore>();
    int corrections = 0;
    {
        // The first run lives in this block: shortcuts and grabber are destroyed at its end, and
        // only the store and the counter carry over.
        auto grabber = KGlobalAccelKeyGrabber::open();
        GlobalShortcuts shortcuts(store, grabber.get());
        shortcuts.declare(ShortcutName::correct);
        shortcuts.setCombination(ShortcutName::correct, ctrlAltSpace);
        shortcuts.onKeyUp(ShortcutName::correct, [&] { ++corrections; });
        ASSERT_EQ(shortcuts.binding(ShortcutName::correct).state, ShortcutBinding::State::bound);
    }
    auto grabber = KGlobalAccelKeyGrabber::open();
    // No setCombination this time: the keys have to come from what the first run recorded.
    GlobalShortcuts shortcuts(store, grabber.get());
    shortcuts.declare(ShortcutName::correct);
    shortcuts.onKeyUp(ShortcutName::correct, [&] { ++corrections; });
    ASSERT_EQ(shortcuts.binding(ShortcutName::correct).state, ShortcutBinding::State::bound);
    QSignalSpy released(grabber.get(), &KeyGrabber::namedReleased);
    keyboard().sendChord({controlL, altL, space});
    ASSERT_TRUE(released.wait(5000));
    EXPECT_EQ(released.first().first().value<ShortcutName>(), ShortcutName::correct);
    // Both runs' handlers add to the same counter, so one means that the first run's handler is
    // gone; if it still ran, this would be two.
    EXPECT_EQ(corrections, 1);
}

} // namespace
