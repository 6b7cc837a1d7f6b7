/*
 * Checks AppSettings over an in-memory store and a fixed clock: the defaults, the repair of bad
 * stored values, and what the setters write and signal. Loading happens at construction, so a test
 * seeds the store before it calls make(). From then on the settings object answers from its own
 * values, and a goal repaired at load reaches the store only once it is set. Tests therefore look
 * at both sides, the object and the store.
 */
#include "kit/app/ReferenceDate.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace corvane;

namespace {
// A fixed instant lets date stamps be compared for equality.
const QDateTime kNow(QDate(2026, 5, 1), QTime(8, 0), QTimeZone::utc());

// The store is shared with the settings object, so a test can fill it before make() and still read
// it afterwards.
struct Fixture {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    std::unique_ptr<AppSettings> make() { return std::make_unique<AppSettings>(store, [] { return kNow; }); }
};
} // namespace

TEST(AppSettings, EmptyStoreGivesDefaultsAndWritesNothing) {
    Fixture f;
    auto s = f.make();
    // Loading the defaults must leave the store empty, so that an unset value stays
    // distinguishable from a chosen one.
    EXPECT_TRUE(f.store->isEmpty());
    EXPECT_TRUE(s->showsMenuBarIcon());
    EXPECT_EQ(s->nativeLanguage(), Language::french);
    EXPECT_EQ(s->targetLanguage(), Language::english);
    EXPECT_EQ(s->learnedLanguages(), (std::vector{LearnedLanguage{Language::english, CEFRLevel::b2}}));
    EXPECT_EQ(s->dailyGoal(), 5);
    EXPECT_EQ(s->challengeMode(), ChallengeMode::never);
    EXPECT_EQ(s->crashReportsSharedSince(), std::nullopt);
    // French is the native language and English is already learned, so neither is offered.
    EXPECT_EQ(s->learnableLanguages(), (std::vector{Language::spanish, Language::german, Language::italian}));
    EXPECT_EQ(s->assistContext(), (AssistContext{Language::french, EnglishVariant::us, CEFRLevel::b2,
                                                 DetailLevel::balanced, true}));
    s->setLearnedLanguages({});
    // The level comes from the target language's entry in the learned list. With the list emptied,
    // English no longer has one.
    EXPECT_EQ(s->assistContext().level, std::nullopt);
    EXPECT_EQ(s->learningPreferences(), (LearningPreferences{5, true, false, true}));
}

TEST(AppSettings, RepairsStoredValuesAtLoad) {
    // stored writes raw values before the settings object exists, and check looks at what loading
    // made of them.
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> stored;
        std::function<void(const AppSettings&)> check;
    };
    // Numbers are clamped to 1 to 20, so -3 gives 1 and 25 gives 20. The boolean challengeMode
    // counts only when challengeChoice is absent or unreadable. An unreadable list falls back to
    // the default single entry, but "[]" is a valid choice and stays empty. Consent stored without
    // a date is stamped with the current time, while a date stored alone is kept.
    const Case cases[] = {
        {"goal below", [](auto& st) { st.set("dailyGoal", -3); }, [](auto& s) { EXPECT_EQ(s.dailyGoal(), 1); }},
        {"goal above", [](auto& st) { st.set("dailyGoal", 25); }, [](auto& s) { EXPECT_EQ(s.dailyGoal(), 20); }},
        {"legacy challenge", [](auto& st) { st.set("challengeMode", true); },
         [](auto& s) { EXPECT_EQ(s.challengeMode(), ChallengeMode::always); }},
        {"choice wins", [](auto& st) { st.set("challengeMode", true); st.set("challengeChoice", "repeated"); },
         [](auto& s) { EXPECT_EQ(s.challengeMode(), ChallengeMode::repeated); }},
        {"bad choice keeps legacy", [](auto& st) { st.set("challengeMode", true); st.set("challengeChoice", "sometimes"); },
         [](auto& s) { EXPECT_EQ(s.challengeMode(), ChallengeMode::always); }},
        {"theme", [](auto& st) { st.set("panelTheme", "dark"); }, [](auto& s) { EXPECT_EQ(s.panelTheme(), PanelTheme::givre); }},
        {"native", [](auto& st) { st.set("nativeLanguage", "pt"); },
         [](auto& s) { EXPECT_EQ(s.nativeLanguage(), Language::french); }},
        {"target", [](auto& st) { st.set("targetLanguage", "pt"); },
         [](auto& s) { EXPECT_EQ(s.targetLanguage(), Language::english); }},
        {"bad list", [](auto& st) { st.set("learnedLanguages", QByteArray(R"([{"language":"en","level":"B2"}])")); },
         [](auto& s) { EXPECT_EQ(s.learnedLanguages().size(), 1u); }},
        {"not json", [](auto& st) { st.set("learnedLanguages", QByteArray("nope")); },
         [](auto& s) { EXPECT_EQ(s.learnedLanguages().size(), 1u); }},
        {"empty list", [](auto& st) { st.set("learnedLanguages", QByteArray("[]")); },
         [](auto& s) { EXPECT_TRUE(s.learnedLanguages().empty()); }},
        {"consent without date", [](auto& st) { st.set("sharesCrashReports", true); },
         [](auto& s) { EXPECT_EQ(s.crashReportsSharedSince(), kNow); }},
        {"date without consent", [](auto& st) { st.set("crashReportsSharedSince", 100.0); },
         [](auto& s) { EXPECT_EQ(s.crashReportsSharedSince(), instantFromReferenceSeconds(100)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new store, so nothing stored for one case can influence the next.
        Fixture f;
        c.stored(*f.store);
        auto s = f.make();
        c.check(*s);
    }
    Fixture f;
    f.store->set("dailyGoal", 0);
    auto s = f.make();
    EXPECT_EQ(f.store->integer("dailyGoal"), 0); // repaired in memory only
    // A setter clamps like loading does, but here the clamped value is also written: 50 becomes 20
    // in memory and in the store.
    s->setDailyGoal(50);
    EXPECT_EQ(s->dailyGoal(), 20);
    EXPECT_EQ(f.store->integer("dailyGoal"), 20);
}

TEST(AppSettings, SignalsOnlyRealChangesButAlwaysWrites) {
    Fixture f;
    auto s = f.make();
    QSignalSpy spy(s.get(), &AppSettings::soundsEnabledChanged);
    // Sounds are already off by default, so nothing changes and no signal goes out, yet the value
    // is written explicitly.
    s->setSoundsEnabled(false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(f.store->boolean("soundsEnabled"), false);
    s->setSoundsEnabled(true);
    EXPECT_EQ(spy.count(), 1);
    s->setChallengeMode(ChallengeMode::repeated);
    EXPECT_EQ(f.store->string("challengeChoice"), QStringLiteral("repeated"));
    // The read gives an optional, so this expects the older key to hold no value at all, not a
    // stored false.
    EXPECT_FALSE(f.store->boolean("challengeMode"));
}

TEST(AppSettings, CrashConsentStampsAndClearsItsDate) {
    Fixture f;
    auto s = f.make();
    s->setSharesCrashReports(true);
    EXPECT_EQ(s->crashReportsSharedSince(), kNow);
    EXPECT_EQ(f.store->number("crashReportsSharedSince"), referenceSeconds(kNow));
    s->setCrashReportsSharedSince(kNow.addDays(-3));
    // Consent is already on, so switching it on again keeps the date from three days ago instead
    // of stamping the current time.
    s->setSharesCrashReports(true);
    EXPECT_EQ(s->crashReportsSharedSince(), kNow.addDays(-3));
    s->setSharesCrashReports(false);
    EXPECT_EQ(s->crashReportsSharedSince(), std::nullopt);
    // Withdrawing consent removes the stored date too, because a date left behind would be loaded
    // again at the next start.
    EXPECT_FALSE(f.store->number("crashReportsSharedSince"));
}

TEST(AppSettings, NativeLanguageLeavesLearnedListAndTarget) {
    {
        Fixture f;
        auto s = f.make();
        // English is both the target and the only learned language. Once native it leaves the
        // list, and the target becomes French, the former native language.
        s->setNativeLanguage(Language::english);
        EXPECT_TRUE(s->learnedLanguages().empty());
        EXPECT_EQ(s->targetLanguage(), Language::french);
        EXPECT_EQ(s->level(Language::english), std::nullopt);
    }
    {
        Fixture f;
        auto s = f.make();
        s->setLearnedLanguages({{Language::german, CEFRLevel::a2}, {Language::spanish, CEFRLevel::b1}});
        s->setTargetLanguage(Language::german);
        // German is the target here, and Spanish remains in the list after German leaves it, so
        // Spanish becomes the target.
        s->setNativeLanguage(Language::german);
        EXPECT_EQ(s->learnedLanguages(), (std::vector{LearnedLanguage{Language::spanish, CEFRLevel::b1}}));
        EXPECT_EQ(s->targetLanguage(), Language::spanish);
    }
}

TEST(AppSettings, ListOperations) {
    Fixture f;
    auto s = f.make();
    // Neither call adds anything: French is the native language and English is already in the
    // list.
    s->addLearnedLanguage(Language::french, CEFRLevel::a1);
    s->addLearnedLanguage(Language::english, CEFRLevel::a1);
    EXPECT_EQ(s->learnedLanguages().size(), 1u);
    s->addLearnedLanguage(Language::italian, CEFRLevel::a2);
    s->setLevel(CEFRLevel::c1, Language::italian);
    EXPECT_EQ(s->level(Language::italian), CEFRLevel::c1);
    // Setting a level for a language outside the list does not add it, so the size stays at two.
    s->setLevel(CEFRLevel::c1, Language::german);
    EXPECT_EQ(s->learnedLanguages().size(), 2u);

    EXPECT_TRUE(s->isExcluded(QStringLiteral("GNOME-TERMINAL")));
    // Without an app identifier there is nothing to match, so the answer is false.
    EXPECT_FALSE(s->isExcluded(std::nullopt));
    const auto before = s->excludedApps();
    // The app already counts as excluded, and this call followed by the removal under the same
    // spelling must leave the list as it was.
    s->exclude({QStringLiteral("GNOME-TERMINAL"), QStringLiteral("x")});
    s->removeExclusion(QStringLiteral("GNOME-TERMINAL"));
    EXPECT_EQ(s->excludedApps(), before);

    // A second object over the same store shows that the changes were written, not just held in
    // memory.
    AppSettings reloaded(f.store);
    EXPECT_EQ(reloaded.learnedLanguages(), s->learnedLanguages());
    EXPECT_EQ(reloaded.excludedApps(), before);
}
