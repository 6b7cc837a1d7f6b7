/*
 * Runs shortcuts from stored text to called action: GlobalShortcuts loads combinations from an
 * in-memory store and asks a fake backend for the keys, and HotkeyBinder turns the backend's
 * signals into calls that the tests compare. Fixture keeps the store and grabber alive while the
 * objects built on them come and go, so building a second GlobalShortcuts on the same Fixture
 * stands for a relaunch. Stored values, held keys and signal spies that concern the first binding
 * have to be in place before Fixture::binder(), because that is where the keys are requested.
 */
#include "shortcuts/GlobalShortcuts.h"

#include "FakeKeyGrabber.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "shortcuts/DesktopShortcutService.h"
#include "shortcuts/HotkeyBinder.h"
#include "shortcuts/OnboardingShortcuts.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace corvane;
using M = ShortcutModifier;
using State = ShortcutBinding::State;
using Reason = ShortcutBinding::Reason;

namespace {

using FakeGrabber = test::FakeKeyGrabber;

ShortcutBinding::State state(const GlobalShortcuts& s, ShortcutName name) {
    return s.binding(name).state;
}

// Has to outlive what it builds: GlobalShortcuts gets a raw pointer to the grabber, and the
// binder's callbacks write into calls. Tests therefore declare it first, so that it is destroyed
// last.
struct Fixture {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    FakeGrabber grabber;
    // Actions in the order they ran: the mode's raw value for a writing mode, "review" for the
    // daily review.
    std::vector<QString> calls;

    std::unique_ptr<GlobalShortcuts> shortcuts() {
        return std::make_unique<GlobalShortcuts>(store, &grabber);
    }
    // Returns an already bound binder. The callbacks capture this, so the Fixture must not be
    // moved or copied away while the binder lives.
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
    // One grab per name: the four defaults are all different, so none is shared.
    EXPECT_EQ(f.grabber.grabbed.size(), 4u);
    for (const ShortcutName name : allCases<ShortcutName>()) {
        EXPECT_EQ(state(*s, name), State::bound);
        // tap() emits a release with no press before it, so the action has to hang on the release.
        // The calls expected below follow the order of allCases, so reordering the names changes
        // that list.
        f.grabber.tap(defaultCombination(name));
    }
    EXPECT_EQ(f.calls, (std::vector<QString>{"correct", "translate", "rephrase", "review"}));
}

TEST(HotkeyBinder, AHeldCombinationIsReportedWhileTheOthersWork) {
    Fixture f;
    f.grabber.heldElsewhere = {defaultCombination(ShortcutName::correct)};
    auto s = f.shortcuts();
    // Attached before the binder exists, so that it sees the changes made by the first binding.
    QSignalSpy states(s.get(), &GlobalShortcuts::bindingChanged);
    auto b = f.binder(*s);
    EXPECT_EQ(state(*s, ShortcutName::correct), State::notBound);
    EXPECT_EQ(state(*s, ShortcutName::translate), State::bound);
    // One change for each name, the refused one included: three become bound and one becomes
    // notBound.
    EXPECT_EQ(states.count(), 4);
    // Still recorded: the user sees which keys were asked for and can record others.
    EXPECT_EQ(s->combination(ShortcutName::correct), defaultCombination(ShortcutName::correct));
    f.grabber.tap(defaultCombination(ShortcutName::translate));
    EXPECT_EQ(f.calls, std::vector<QString>{"translate"});
}

TEST(HotkeyBinder, ReleaseAfterTheBinderIsGoneDoesNothing) {
    Fixture f;
    auto s = f.shortcuts();
    // The temporary binder binds and is destroyed at once, while the GlobalShortcuts it was bound
    // to lives on and can still receive the grabber's signals.
    f.binder(*s).reset();
    f.grabber.tap(defaultCombination(ShortcutName::correct));
    EXPECT_TRUE(f.calls.empty());
}

TEST(GlobalShortcuts, ARemovedShortcutStaysRemovedAcrossLaunches) {
    Fixture f;
    {
        auto s = f.shortcuts();
        auto b = f.binder(*s);
        // A removal has to be stored as such. If the entry were merely missing, the next launch
        // would take the default again.
        s->setCombination(ShortcutName::correct, std::nullopt);
        EXPECT_EQ(state(*s, ShortcutName::correct), State::unset);
        EXPECT_EQ(OnboardingShortcuts::workingKeys(OnboardingShortcuts::live(*s).correct), std::nullopt);
    }
    // Leaving the scope destroys b, then s. Three of the four grabs were still held after the
    // removal, so an empty list shows that they were given back to the grabber, which outlives
    // both.
    EXPECT_TRUE(f.grabber.grabbed.empty()); // the process's grabs end with it
    auto s = f.shortcuts();
    auto b = f.binder(*s);
    EXPECT_EQ(s->combination(ShortcutName::correct), std::nullopt);
    EXPECT_EQ(OnboardingShortcuts::workingKeys(OnboardingShortcuts::live(*s).correct), std::nullopt);
    EXPECT_EQ(OnboardingShortcuts::workingKeys(OnboardingShortcuts::live(*s).translate),
              ShortcutKeys::from(defaultCombination(ShortcutName::translate)));
    // The fake emits the release whether or not the keys are grabbed, so it is the code under test
    // that has to ignore it.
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
    // Setting the combination already in place must not announce a change: the count stays at 1.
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
    // Declaring the name is enough to load its stored value: there is no backend and no binder
    // here.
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
    // Exactly one entry proves both halves of the sharing. Grabbing again for the second name
    // would add a duplicate, and ungrabbing when the first name leaves would erase every equal
    // entry, leaving 0.
    EXPECT_EQ(std::count(f.grabber.grabbed.begin(), f.grabber.grabbed.end(), shared), 1);
    f.grabber.tap(shared);
    EXPECT_EQ(f.calls, std::vector<QString>{"rephrase"});
}

// A desktop service that binds one action per name, as GNOME's keybindings and the portal do.
class FakeDesktopService final : public DesktopShortcutService {
public:
    // Keyed by name, so two names with the same keys keep two entries, and binding a name again
    // replaces its keys.
    std::map<ShortcutName, KeyCombination> bound;
    // The one name that bind() turns down. Left empty, it matches no name and every request is
    // granted.
    std::optional<ShortcutName> refused;

    Result bind(ShortcutName name, const KeyCombination& c) override {
        if (name == refused)
            return Result::heldElsewhere;
        bound[name] = c;
        return Result::grabbed;
    }
    void unbind(ShortcutName name, const KeyCombination&) override { bound.erase(name); }
    // Emits even for a name that is not bound, which leaves it to the receiver to drop it.
    void fire(ShortcutName name) {
        Q_EMIT namedPressed(name);
        Q_EMIT namedReleased(name);
    }
};

TEST(GlobalShortcuts, ADesktopServiceBindsEachNameApartAndKeepsItsBindingsPastTheProcess) {
    Fixture f;
    // Declared outside the inner scope so that its bindings can be counted after GlobalShortcuts
    // is gone.
    FakeDesktopService service;
    service.refused = ShortcutName::dailyReview;
    {
        GlobalShortcuts s(f.store, &service);
        auto b = f.binder(s);
        // The same keys for two names are two bindings: each runs its own action.
        s.setCombination(ShortcutName::rephrase, defaultCombination(ShortcutName::correct));
        // Four names less the refused one. Rephrase has its own entry although its keys equal
        // those of correct.
        EXPECT_EQ(service.bound.size(), 3u);
        EXPECT_EQ(state(s, ShortcutName::rephrase), State::bound);
        EXPECT_EQ(state(s, ShortcutName::dailyReview), State::notBound);
        EXPECT_EQ(s.binding(ShortcutName::dailyReview).reason, Reason::heldElsewhere);
        service.fire(ShortcutName::rephrase);
        service.fire(ShortcutName::dailyReview); // not bound here: nothing runs
        EXPECT_EQ(f.calls, std::vector<QString>{"rephrase"});

        // A removal does withdraw the binding from the service, taking the count from 3 to 2.
        // Destroying the binder and GlobalShortcuts does not, so the same 2 are expected after the
        // scope.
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
    // Binding with a null backend has to be harmless and still give each name a state and a reason
    // to show.
    b.bind();
    for (const ShortcutName name : allCases<ShortcutName>()) {
        EXPECT_EQ(state(s, name), State::notBound);
        EXPECT_EQ(s.binding(name).reason, Reason::noBackend);
    }
}

TEST(GlobalShortcuts, DefaultsAreTheCtrlAltFamily) {
    const std::pair<ShortcutName, const char*> cases[] = {
        {ShortcutName::correct, "Ctrl+Alt+Space"},
        {ShortcutName::translate, "Ctrl+Alt+Shift+Space"},
        {ShortcutName::rephrase, "Ctrl+Alt+R"},
        {ShortcutName::dailyReview, "Ctrl+Alt+Shift+J"},
    };
    // Compares the stored form, so this pins the order and spelling of the modifiers as well as
    // the keys. Settings already on disk are read in that form.
    for (const auto& [name, text] : cases)
        EXPECT_EQ(defaultCombination(name).storageText(), QString::fromUtf8(text)) << text;
    EXPECT_EQ(formerDefaultCombination(ShortcutName::correct).storageText(), QStringLiteral("Alt+Space"));
}

// A data folder of an earlier version holds the former defaults; on a desktop that holds some of them,
// those (and only those) move to today's default, once.
TEST(GlobalShortcuts, AFormerDefaultThatCannotBeGrabbedMovesToTodaysDefaultOnce) {
    struct Case {
        const char* what;
        QString stored;
        std::vector<KeyCombination> held;
        // Whether the mark that this name was already looked at is in the store before launch.
        // With it, a held former default stays and is reported as notBound.
        bool checkedBefore;
        QString storedAfter;
        State stateAfter;
    };
    const KeyCombination altSpace = formerDefaultCombination(ShortcutName::correct);
    const KeyCombination ctrlAltSpace = defaultCombination(ShortcutName::correct);
    // The move depends on the former default being refused, not on the new one being free. With
    // Alt+Space held, the store goes to Ctrl+Alt+Space and binds; with both held, it still goes to
    // Ctrl+Alt+Space but ends as notBound.
    const Case cases[] = {
        {"held former default", "Alt+Space", {altSpace}, false, "Ctrl+Alt+Space", State::bound},
        {"free former default stays", "Alt+Space", {}, false, "Alt+Space", State::bound},
        {"already looked at once", "Alt+Space", {altSpace}, true, "Alt+Space", State::notBound},
        {"a combination of the person's own",
         "Ctrl+K",
         {KeyCombination{Qt::Key_K, M::command}},
         false,
         "Ctrl+K",
         State::notBound},
        {"today's default held as well",
         "Alt+Space",
         {altSpace, ctrlAltSpace},
         false,
         "Ctrl+Alt+Space",
         State::notBound},
        {"removed stays removed", "", {}, false, "", State::unset},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, since a mark left by the previous one would prevent the
        // move.
        Fixture f;
        f.store->set(GlobalShortcuts::storageKey(ShortcutName::correct), c.stored);
        if (c.checkedBefore)
            f.store->set(QStringLiteral("shortcuts.formerDefaultChecked.correct"), true);
        f.grabber.heldElsewhere = c.held;
        auto s = f.shortcuts();
        // Placed between construction and binding because the move happens while binding, once the
        // grab has been refused.
        QSignalSpy changed(s.get(), &GlobalShortcuts::combinationChanged);
        auto b = f.binder(*s);
        EXPECT_EQ(f.store->string(GlobalShortcuts::storageKey(ShortcutName::correct)), c.storedAfter)
            << c.what;
        EXPECT_EQ(state(*s, ShortcutName::correct), c.stateAfter) << c.what;
        // A move is announced once, and a value left alone is not announced at all.
        EXPECT_EQ(changed.count(), c.stored == c.storedAfter ? 0 : 1) << c.what;
        // The other names were stored fresh with today's defaults and bind.
        EXPECT_EQ(state(*s, ShortcutName::rephrase), State::bound) << c.what;

        // Once looked at, the person's own choice of the old keys is never moved again.
        f.grabber.heldElsewhere = {altSpace};
        s->setCombination(ShortcutName::correct, altSpace);
        // The binder goes before the GlobalShortcuts it works on, and both go before the relaunch,
        // so that the old pair no longer listens to the shared grabber.
        b.reset();
        s.reset();
        auto relaunched = f.shortcuts();
        auto again = f.binder(*relaunched);
        EXPECT_EQ(relaunched->combination(ShortcutName::correct), altSpace) << c.what;
        EXPECT_EQ(relaunched->binding(ShortcutName::correct),
                  (ShortcutBinding{State::notBound, altSpace, Reason::heldElsewhere, {}}))
            << c.what;
    }
}

// A backend that answers later (a desktop asking the person) feeds the same binding.
TEST(GlobalShortcuts, ALaterAnswerSettlesTheBindingAndOnlyABoundShortcutFires) {
    Fixture f;
    f.grabber.answersLater = true;
    auto s = f.shortcuts();
    QSignalSpy changes(s.get(), &GlobalShortcuts::bindingChanged);
    auto b = f.binder(*s);
    for (const ShortcutName name : allCases<ShortcutName>())
        EXPECT_EQ(state(*s, name), State::pending);
    // Keys still awaiting an answer must not be presented as working.
    EXPECT_EQ(ShortcutKeys::ofBound(s->binding(ShortcutName::correct)), std::nullopt);
    f.grabber.fire(ShortcutName::correct);
    EXPECT_TRUE(f.calls.empty());

    // Drops the changes to pending made while binding, so the count of 2 below covers the two
    // answers alone.
    changes.clear();
    f.grabber.answer(ShortcutName::correct, KeyGrabber::Result::grabbed);
    f.grabber.answer(ShortcutName::translate, KeyGrabber::Result::refused,
                     QStringLiteral("refusé dans la fenêtre du bureau"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(s->binding(ShortcutName::correct),
              (ShortcutBinding{State::bound, defaultCombination(ShortcutName::correct), Reason::none, {}}));
    const ShortcutBinding translate = s->binding(ShortcutName::translate);
    EXPECT_EQ(translate.state, State::notBound);
    EXPECT_EQ(translate.reason, Reason::refused);
    EXPECT_EQ(translate.detail, QStringLiteral("refusé dans la fenêtre du bureau"));
    f.grabber.fire(ShortcutName::correct);
    EXPECT_EQ(f.calls, std::vector<QString>{"correct"});

    // Removing a shortcut while its answer is awaited withdraws the request; a late answer changes nothing.
    s->setCombination(ShortcutName::rephrase, std::nullopt);
    // The fake forgets a request when unbind() is called, so a count of 0 shows that the removal
    // reached the backend even though nothing had been bound yet.
    EXPECT_EQ(std::count(f.grabber.asked.begin(), f.grabber.asked.end(), ShortcutName::rephrase), 0);
    // The fake sends this answer although the request is gone. Accepting it would turn a removed
    // shortcut back into a bound one.
    f.grabber.answer(ShortcutName::rephrase, KeyGrabber::Result::grabbed);
    EXPECT_EQ(state(*s, ShortcutName::rephrase), State::unset);
    f.grabber.fire(ShortcutName::rephrase);
    EXPECT_EQ(f.calls, std::vector<QString>{"correct"});
}

TEST(ShortcutBindingText, EveryShortcutThatDoesNotWorkSaysNonDefiniAndWhy) {
    const KeyCombination keys = defaultCombination(ShortcutName::correct);
    const QString shown = keys.displayText();
    // A detail takes the place of the generic "un autre programme". The unset and noBackend texts
    // leave the keys out, and a bound shortcut, having no reason to give, yields the bare "Non
    // défini".
    const std::pair<ShortcutBinding, QString> cases[] = {
        {{State::unset, std::nullopt, Reason::none, {}}, "Non défini : aucun raccourci n'est enregistré"},
        {{State::pending, keys, Reason::none, {}}, "Non défini : " + shown + " attend l'accord du bureau"},
        {{State::notBound, keys, Reason::heldElsewhere, {}},
         "Non défini : " + shown + " est déjà pris par un autre programme"},
        {{State::notBound, keys, Reason::heldElsewhere, QStringLiteral("GNOME Shell")},
         "Non défini : " + shown + " est déjà pris par GNOME Shell"},
        {{State::notBound, keys, Reason::keyUnsupported, {}},
         "Non défini : " + shown + " ne peut pas être utilisé sur ce bureau"},
        {{State::notBound, keys, Reason::noBackend, {}},
         "Non défini : ce bureau ne permet pas de raccourci global"},
        {{State::bound, keys, Reason::none, {}}, "Non défini"},
    };
    for (const auto& [binding, text] : cases)
        EXPECT_EQ(ShortcutBindingText::notSetWithReason(binding), text);
}

TEST(OnboardingShortcuts, DefaultsShowTheDefaultKeysAsBound) {
    // Needs no store or backend. Each entry is a callable that returns a binding, which is why it
    // is called directly here but passed uncalled to workingKeys().
    const auto d = OnboardingShortcuts::defaults();
    EXPECT_TRUE(d.correct().isBound());
    EXPECT_EQ(OnboardingShortcuts::workingKeys(d.correct),
              (ShortcutKeys{{QStringLiteral("Ctrl"), QStringLiteral("Alt")}, QStringLiteral("Space")}));
    // Shift is shown under its French label "Maj", whereas the stored form of the same combination
    // says "Shift".
    EXPECT_EQ(OnboardingShortcuts::workingKeys(d.translate),
              (ShortcutKeys{{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Maj")},
                            QStringLiteral("Space")}));
}
