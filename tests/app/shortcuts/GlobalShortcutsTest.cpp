#include "shortcuts/GlobalShortcuts.h"

#include "kit/settings/InMemorySettingsStore.h"
#include "shortcuts/HotkeyBinder.h"
#include "shortcuts/OnboardingShortcuts.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace corvane;
using M = ShortcutModifier;

namespace {

// Grabs whatever is asked except what "another program" holds.
class FakeGrabber final : public KeyGrabber {
public:
    std::vector<KeyCombination> heldElsewhere;
    std::vector<KeyCombination> grabbed;

    Result grab(const KeyCombination& c) override {
        if (std::find(heldElsewhere.begin(), heldElsewhere.end(), c) != heldElsewhere.end())
            return Result::heldElsewhere;
        grabbed.push_back(c);
        return Result::grabbed;
    }
    void ungrab(const KeyCombination& c) override { std::erase(grabbed, c); }
    void tap(const KeyCombination& c) { Q_EMIT released(c); }
};

struct Fixture {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    FakeGrabber grabber;
    std::vector<QString> calls;

    std::unique_ptr<GlobalShortcuts> shortcuts() {
        return std::make_unique<GlobalShortcuts>(store, &grabber);
    }
    std::unique_ptr<HotkeyBinder> binder(GlobalShortcuts& s) {
        auto b = std::make_unique<HotkeyBinder>(
            s, [this](WritingMode m) { calls.push_back(rawValue(m)); },
            [this] { calls.push_back(QStringLiteral("review")); });
        b->bind();
        return b;
    }
};

} // namespace

TEST(HotkeyBinder, DefaultsBindAndEachReleaseCallsItsAction) {
    Fixture f;
    auto s = f.shortcuts();
    auto b = f.binder(*s);
    EXPECT_EQ(f.grabber.grabbed.size(), 4u);
    for (const ShortcutName name : allCases<ShortcutName>()) {
        EXPECT_EQ(s->state(name), GlobalShortcuts::State::active);
        f.grabber.tap(defaultCombination(name));
    }
    EXPECT_EQ(f.calls, (std::vector<QString>{"correct", "translate", "rephrase", "review"}));
}

TEST(HotkeyBinder, AHeldCombinationIsReportedWhileTheOthersWork) {
    Fixture f;
    f.grabber.heldElsewhere = {defaultCombination(ShortcutName::correct)};
    auto s = f.shortcuts();
    QSignalSpy states(s.get(), &GlobalShortcuts::stateChanged);
    auto b = f.binder(*s);
    EXPECT_EQ(s->state(ShortcutName::correct), GlobalShortcuts::State::unavailable);
    EXPECT_EQ(s->state(ShortcutName::translate), GlobalShortcuts::State::active);
    EXPECT_EQ(states.count(), 4);
    // Still recorded: the user sees which keys were asked for and can record others.
    EXPECT_EQ(s->combination(ShortcutName::correct), defaultCombination(ShortcutName::correct));
    f.grabber.tap(defaultCombination(ShortcutName::translate));
    EXPECT_EQ(f.calls, std::vector<QString>{"translate"});
}

TEST(HotkeyBinder, ReleaseAfterTheBinderIsGoneDoesNothing) {
    Fixture f;
    auto s = f.shortcuts();
    f.binder(*s).reset();
    f.grabber.tap(defaultCombination(ShortcutName::correct));
    EXPECT_TRUE(f.calls.empty());
}

TEST(GlobalShortcuts, ARemovedShortcutStaysRemovedAcrossLaunches) {
    Fixture f;
    {
        auto s = f.shortcuts();
        auto b = f.binder(*s);
        s->setCombination(ShortcutName::correct, std::nullopt);
        EXPECT_EQ(s->state(ShortcutName::correct), GlobalShortcuts::State::unset);
        EXPECT_EQ(OnboardingShortcuts::live(*s).correct(), std::nullopt);
    }
    EXPECT_TRUE(f.grabber.grabbed.empty()); // the process's grabs end with it
    auto s = f.shortcuts();
    auto b = f.binder(*s);
    EXPECT_EQ(s->combination(ShortcutName::correct), std::nullopt);
    EXPECT_EQ(OnboardingShortcuts::live(*s).correct(), std::nullopt);
    EXPECT_EQ(OnboardingShortcuts::live(*s).translate(),
              ShortcutKeys::from(defaultCombination(ShortcutName::translate)));
    f.grabber.tap(defaultCombination(ShortcutName::correct));
    EXPECT_TRUE(f.calls.empty());
}

TEST(GlobalShortcuts, ARecordingMovesTheGrabAndTheHandlerFollows) {
    Fixture f;
    auto s = f.shortcuts();
    auto b = f.binder(*s);
    QSignalSpy changed(s.get(), &GlobalShortcuts::combinationChanged);
    const KeyCombination ctrlK{Qt::Key_K, M::command};
    s->setCombination(ShortcutName::rephrase, ctrlK);
    EXPECT_EQ(changed.count(), 1);
    s->setCombination(ShortcutName::rephrase, ctrlK);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(std::count(f.grabber.grabbed.begin(), f.grabber.grabbed.end(),
                         defaultCombination(ShortcutName::rephrase)),
              0);
    f.grabber.tap(defaultCombination(ShortcutName::rephrase));
    f.grabber.tap(ctrlK);
    EXPECT_EQ(f.calls, std::vector<QString>{"rephrase"});
    // A recorded value is read back after a relaunch, not the default.
    auto again = std::make_unique<GlobalShortcuts>(f.store, nullptr);
    again->declare(ShortcutName::rephrase);
    EXPECT_EQ(again->combination(ShortcutName::rephrase), ctrlK);
}

TEST(GlobalShortcuts, TwoNamesSharingACombinationKeepTheGrabUntilBothLeave) {
    Fixture f;
    auto s = f.shortcuts();
    auto b = f.binder(*s);
    const KeyCombination shared = defaultCombination(ShortcutName::correct);
    s->setCombination(ShortcutName::rephrase, shared);
    s->setCombination(ShortcutName::correct, KeyCombination{Qt::Key_J, M::command});
    EXPECT_EQ(std::count(f.grabber.grabbed.begin(), f.grabber.grabbed.end(), shared), 1);
    f.grabber.tap(shared);
    EXPECT_EQ(f.calls, std::vector<QString>{"rephrase"});
}

// A desktop service that binds one action per name, as GNOME's keybindings and the portal do.
class FakeDesktopService final : public KeyGrabber {
public:
    std::map<ShortcutName, KeyCombination> bound;
    std::optional<ShortcutName> refused;

    Result grab(const KeyCombination&) override { return Result::unsupported; }
    void ungrab(const KeyCombination&) override {}
    bool bindsPerName() const override { return true; }
    Result bind(ShortcutName name, const KeyCombination& c) override {
        if (name == refused)
            return Result::heldElsewhere;
        bound[name] = c;
        return Result::grabbed;
    }
    void unbind(ShortcutName name, const KeyCombination&) override { bound.erase(name); }
    void fire(ShortcutName name) {
        Q_EMIT namedPressed(name);
        Q_EMIT namedReleased(name);
    }
};

TEST(GlobalShortcuts, ADesktopServiceBindsEachNameApartAndKeepsItsBindingsPastTheProcess) {
    Fixture f;
    FakeDesktopService service;
    service.refused = ShortcutName::dailyReview;
    {
        GlobalShortcuts s(f.store, &service);
        auto b = f.binder(s);
        // The same keys for two names are two bindings: each runs its own action.
        s.setCombination(ShortcutName::rephrase, defaultCombination(ShortcutName::correct));
        EXPECT_EQ(service.bound.size(), 3u);
        EXPECT_EQ(s.state(ShortcutName::rephrase), GlobalShortcuts::State::active);
        EXPECT_EQ(s.state(ShortcutName::dailyReview), GlobalShortcuts::State::unavailable);
        service.fire(ShortcutName::rephrase);
        service.fire(ShortcutName::dailyReview); // not bound here: nothing runs
        EXPECT_EQ(f.calls, std::vector<QString>{"rephrase"});

        s.setCombination(ShortcutName::translate, std::nullopt);
        EXPECT_FALSE(service.bound.count(ShortcutName::translate));
        service.fire(ShortcutName::translate);
        EXPECT_EQ(f.calls, std::vector<QString>{"rephrase"});
    }
    // The desktop runs the action even while Corvane is not running (it starts Corvane).
    EXPECT_EQ(service.bound.size(), 2u);
}

TEST(GlobalShortcuts, WithoutAnXServerEveryHandledShortcutIsUnavailable) {
    Fixture f;
    GlobalShortcuts s(f.store, nullptr);
    HotkeyBinder b(
        s, [](WritingMode) {}, [] {});
    b.bind();
    for (const ShortcutName name : allCases<ShortcutName>())
        EXPECT_EQ(s.state(name), GlobalShortcuts::State::unavailable);
}

TEST(OnboardingShortcuts, DefaultsShowTheDefaultKeys) {
    const auto d = OnboardingShortcuts::defaults();
    EXPECT_EQ(d.correct(), (ShortcutKeys{{QStringLiteral("\u2325")}, QStringLiteral("Space")}));
    EXPECT_EQ(d.translate(),
              (ShortcutKeys{{QStringLiteral("\u2325"), QStringLiteral("\u21E7")}, QStringLiteral("Space")}));
}
