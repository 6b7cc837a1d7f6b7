/*
 * Runs the global shortcuts end to end: synthetic keys pass through the X server to the key
 * grabber, and the binder's callbacks record which action fired. Each test binds the default
 * combinations from a fresh in-memory store. Modifier and lock keys live in the server and outlast
 * a test, so each test has to release or toggle back what it pressed.
 */
#include "DesktopSession.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "platform/X11KeyGrabber.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/HotkeyBinder.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Member order matters: shortcuts holds a plain pointer to grabber, and the binder's callbacks
// write to calls, so both must be built before their users and destroyed after them.
struct Bound {
    std::unique_ptr<X11KeyGrabber> grabber = X11KeyGrabber::open();
    GlobalShortcuts shortcuts{std::make_shared<InMemorySettingsStore>(), grabber.get()};
    std::vector<QString> calls;
    int presses = 0;
    HotkeyBinder binder{shortcuts, [this](WritingMode m) { calls.push_back(rawValue(m)); },
                        [this] { calls.push_back(QStringLiteral("review")); }};

    Bound() {
        // Counts raw presses, auto-repeat included, apart from the actions that the binder fires.
        QObject::connect(grabber.get(), &KeyGrabber::pressed, [this] { ++presses; });
        binder.bind();
    }
};

} // namespace

TEST(GlobalShortcutsDesktop, ACombinationAnotherClientHoldsIsNotSetWhileTheOthersBind) {
    // Another program grabs Ctrl+Alt+R first, as window managers and desktop services do for their own keys.
    auto other = std::make_unique<ForeignKeyGrab>(XK_r, ForeignKeyGrab::ctrl | ForeignKeyGrab::alt);

    // Built after the foreign grab, because the server gives a key to the client that asks first.
    Bound b;
    EXPECT_EQ(b.shortcuts.binding(ShortcutName::rephrase).state, ShortcutBinding::State::notBound);
    EXPECT_EQ(b.shortcuts.binding(ShortcutName::rephrase).reason, ShortcutBinding::Reason::heldElsewhere);
    EXPECT_EQ(b.shortcuts.binding(ShortcutName::translate).state, ShortcutBinding::State::bound);
    EXPECT_EQ(b.shortcuts.binding(ShortcutName::dailyReview).state, ShortcutBinding::State::bound);

    // The others really work, and the held one does not reach us.
    FakeInput input;
    input.key(XK_Control_L, true);
    input.key(XK_Alt_L, true);
    input.tap(XK_r);
    // Ctrl and Alt are still down, so adding Shift makes the next tap Ctrl+Alt+Shift+J, the daily
    // review.
    input.key(XK_Shift_L, true);
    input.tap(XK_j);
    input.key(XK_Shift_L, false);
    input.key(XK_Alt_L, false);
    input.key(XK_Control_L, false);
    EXPECT_TRUE(waitUntil([&] { return !b.calls.empty(); }));
    // Leaves time for an unwanted second call to arrive before the list is compared.
    pump(200);
    EXPECT_EQ(b.calls, std::vector<QString>{"review"});

    // Once the other program lets go, recording the same keys again takes them.
    other.reset();
    b.shortcuts.setCombination(ShortcutName::rephrase, defaultCombination(ShortcutName::rephrase));
    EXPECT_EQ(b.shortcuts.binding(ShortcutName::rephrase).state, ShortcutBinding::State::bound);
}

TEST(GlobalShortcutsDesktop, OneReleaseFiresOnceEvenWhenTheKeyIsHeldWithAutoRepeat) {
    Bound b;
    // With detectable auto-repeat a held key sends repeated presses and one release. Otherwise
    // each repeat brings a release too, and an action fired on release would run many times.
    ASSERT_TRUE(b.grabber->hasDetectableAutoRepeat());
    FakeInput input;
    input.key(XK_Control_L, true);
    input.key(XK_Alt_L, true);
    input.key(XK_Shift_L, true);
    input.key(XK_space, true);
    // Pressing does nothing until the key comes up, however long it is held.
    pump(1500);
    EXPECT_TRUE(b.calls.empty());
    // Proves that repeats really happened; without them the single call below would show nothing.
    EXPECT_GT(b.presses, 1) << "the server did not auto-repeat the held key";
    input.key(XK_space, false);
    input.key(XK_Shift_L, false);
    input.key(XK_Alt_L, false);
    input.key(XK_Control_L, false);
    EXPECT_TRUE(waitUntil([&] { return !b.calls.empty(); }));
    pump(300);
    EXPECT_EQ(b.calls, std::vector<QString>{"translate"});
}

TEST(GlobalShortcutsDesktop, LockKeysDoNotHideAShortcutAndModifiersMayComeUpFirst) {
    Bound b;
    FakeInput input;
    // An X key grab matches the exact modifier state, and active locks are part of it, so a grab
    // for the plain combination alone would miss these keys.
    input.tap(XK_Num_Lock);
    input.tap(XK_Caps_Lock);
    input.key(XK_Control_L, true);
    input.key(XK_Alt_L, true);
    input.key(XK_Shift_L, true);
    input.key(XK_j, true);
    // When J comes up no modifier is held any more, so the release has to be matched to the
    // earlier press.
    input.key(XK_Shift_L, false);
    input.key(XK_Alt_L, false);
    input.key(XK_Control_L, false);
    input.key(XK_j, false);
    // A second tap switches each lock off again for the tests that follow.
    input.tap(XK_Num_Lock);
    input.tap(XK_Caps_Lock);
    EXPECT_TRUE(waitUntil([&] { return !b.calls.empty(); }));
    pump(200);
    EXPECT_EQ(b.calls, std::vector<QString>{"review"});
}
