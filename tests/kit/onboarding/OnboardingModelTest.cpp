/*
 * Drives the onboarding model through whole sessions without a network, a real clock or stored
 * files. The fixture loads settings from a recording store, builds a catalog over a fake download
 * and hands both to the model; the tests then edit answers, move between steps and call finish,
 * dismiss or restart. Choices stay in the model until finish writes them to the settings, so the
 * recorded keys show what was written and in which order. Settings must be loaded before a model
 * is made, and settle must run after a download is started or ended so that its tasks can proceed.
 */
#include "kit/onboarding/OnboardingModel.h"

#include "../../support/LogCapture.h"
#include "kit/app/CorvaneError.h"
#include "kit/async/AsyncEvent.h"
#include "kit/models/ModelCatalogModel.h"
#include "kit/onboarding/OnboardingSteps.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "support/RunTask.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace corvane;
using corvane::testing::settle;

namespace {

// A store that remembers which keys were written, in order.
class RecordingStore final : public SettingsStore {
public:
    // Holds one entry per call, repeats and removals included, and no values. A test can therefore
    // tell a skipped write from one that stored an equal value.
    QStringList writes;

    // Reads go straight to the inner store and leave no entry in the list.
    std::optional<QString> string(const QString& key) const override { return m_inner.string(key); }
    std::optional<qint64> integer(const QString& key) const override { return m_inner.integer(key); }
    std::optional<bool> boolean(const QString& key) const override { return m_inner.boolean(key); }
    std::optional<double> number(const QString& key) const override { return m_inner.number(key); }
    std::optional<QByteArray> data(const QString& key) const override { return m_inner.data(key); }
    using SettingsStore::set;
    // The key is recorded before the value is forwarded, whether or not the value differs from the
    // stored one. Every overload must do this, or the order checks would miss writes of that type.
    void set(const QString& key, const QString& value) override { record(key), m_inner.set(key, value); }
    void set(const QString& key, qint64 value) override { record(key), m_inner.set(key, value); }
    void set(const QString& key, bool value) override { record(key), m_inner.set(key, value); }
    void set(const QString& key, double value) override { record(key), m_inner.set(key, value); }
    void set(const QString& key, const QByteArray& value) override { record(key), m_inner.set(key, value); }
    void remove(const QString& key) override { record(key), m_inner.remove(key); }

private:
    void record(const QString& key) { writes.append(key); }
    InMemorySettingsStore m_inner;
};

// A model download that reports one fraction, then waits until it is told to end.
class FakeProvisioner final : public ModelProvisioning {
public:
    // Returned for whichever model is asked about. A successful install or a removal changes it,
    // and the fixture also sets it directly.
    ModelInstallState current = ModelInstallState::notInstalled();
    // Passed on unchecked, so it can be above 1, negative or NaN.
    double reported = 0;
    // Read only after the gate opens, so it may be changed while an install is waiting.
    bool fails = false;

    ModelInstallState state(const LLMModel&) const override { return current; }
    // Reports once, then waits for either end() or a stop request. Success is the only way to
    // reach the ready state; a cancelled or failed install leaves the state as it was.
    QCoro::Task<void> install(const LLMModel&, ProgressCallback onProgress, std::stop_token stop) override {
        onProgress(reported);
        // Every install makes its own gate, so a retry waits again instead of passing through the
        // gate opened for the earlier attempt.
        auto gate = std::make_shared<AsyncEvent>();
        m_gate = gate;
        // A false result means that the wait was stopped, which is reported as a cancellation and
        // not as a download error.
        if (!co_await gate->wait(stop))
            throw Cancelled();
        if (fails)
            throw CorvaneError::modelDownloadFailed(QStringLiteral("Connection refused (config.json)"),
                                                    CorvaneError::DownloadCause::noConnection);
        current = ModelInstallState::ready();
    }
    void remove(const LLMModel&) override { current = ModelInstallState::notInstalled(); }
    // Does nothing when no install is waiting, so the install must have reached its gate before
    // this is called.
    void end() {
        if (auto gate = m_gate.lock())
            gate->set();
    }

private:
    // Weak because the running install owns the gate. Once that coroutine is gone the pointer is
    // empty, and a late end() has no effect.
    std::weak_ptr<AsyncEvent> m_gate;
};

// The fixed clock given to the settings, which lets a stored timestamp be compared exactly.
const QDateTime kNow(QDate(2026, 5, 1), QTime(8, 0), QTimeZone::utc());

// Owns everything a model is built on, so it must outlive the models made from it. The model is
// ready by default, which keeps the download step from blocking tests about other steps.
struct Fixture {
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    std::shared_ptr<FakeProvisioner> provisioner = std::make_shared<FakeProvisioner>();
    // Null until load() is called.
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<ModelCatalogModel> catalog;

    explicit Fixture(ModelInstallState state = ModelInstallState::ready()) {
        // Set before the catalog is created, so the catalog never sees another starting state.
        provisioner->current = state;
        LLMModel model;
        model.id = QStringLiteral("fixture-model");
        // Shown as "4,2 Go" in the download texts, and the base for the downloaded amount: 42 % of
        // it is 1.764 billion bytes, shown as "1,8 Go".
        model.downloadSizeBytes = 4'200'000'000;
        catalog = ModelCatalogModel::create(provisioner, model);
    }
    // The settings as a previous session left them, then a fresh load as at launch.
    AppSettings& load(const std::function<void(AppSettings&)>& stored = {}) {
        // Without a callback, this one instance over the store stands for a first launch. The
        // clock is injected here and again below, since each instance needs its own.
        settings = std::make_unique<AppSettings>(store, [] { return kNow; });
        if (stored) {
            // The changes go through the real setters into the shared store. The second instance
            // then has to read them back, so nothing kept only in memory by the first one can leak
            // into the test.
            stored(*settings);
            settings = std::make_unique<AppSettings>(store, [] { return kNow; });
        }
        // Drops the writes made while preparing the stored state. What the list holds later comes
        // from the test's own actions.
        store->writes.clear();
        return *settings;
    }
    // Dereferences the settings, so load() must come first.
    std::unique_ptr<OnboardingModel> model() { return std::make_unique<OnboardingModel>(*settings, catalog); }
    // Leaves a download running at the given fraction, held at its gate. The test has to end or
    // cancel it.
    void downloadAt(double fraction) {
        // The catalog is refreshed after the state changes, so that it no longer takes the model
        // for installed when the install starts.
        provisioner->current = ModelInstallState::notInstalled();
        catalog->refresh();
        // Must precede the start, because the fraction is reported once, at the very beginning of
        // the install.
        provisioner->reported = fraction;
        catalog->startInstall();
        settle();
    }
};

// Moves forward only; a step already passed cannot be reached this way. A failed assertion here
// leaves this helper but not the calling test.
void goTo(OnboardingModel& m, OnboardingStep step) {
    // The sharing step blocks until both questions have an answer. Answers already given are kept,
    // and open ones become false, so a test that wants true may set it before or after this call.
    m.setSharesCrashReports(m.sharesCrashReports().value_or(false));
    m.setSharesUsageStatistics(m.sharesUsageStatistics().value_or(false));
    // The second condition ends the loop at a step that refuses to advance; without it a blocked
    // step would loop forever.
    while (m.step() != step && m.canAdvance())
        m.advance();
    ASSERT_EQ(m.step(), step);
}

} // namespace

TEST(OnboardingModel, FirstRunStartsFromTheDefaults) {
    Fixture f;
    f.load();
    auto m = f.model();
    EXPECT_EQ(m->step(), OnboardingStep::welcome);
    EXPECT_EQ(m->nativeLanguage(), Language::french);
    EXPECT_EQ(m->learnedLanguages(), std::vector{Language::english});
    EXPECT_EQ(m->level(), CEFRLevel::b2);
    EXPECT_EQ(m->rhythm(), DailyRhythm::regular);
    EXPECT_TRUE(m->explainsCorrections());
    EXPECT_TRUE(m->remindsDaily());
    EXPECT_FALSE(m->challengeMode());
    // No value means not answered yet, which differs from a refusal. Neither question is answered
    // in advance on a first run.
    EXPECT_EQ(m->sharesCrashReports(), std::nullopt);
    EXPECT_EQ(m->sharesUsageStatistics(), std::nullopt);
    EXPECT_EQ(m->levelTitle(), QStringLiteral("Mon niveau en anglais"));
    // The list was cleared at the end of load(), so this covers building the model and reading its
    // values.
    EXPECT_TRUE(f.store->writes.isEmpty()) << "loading writes nothing";

    // The sharing step holds until both questions are answered, either way.
    while (m->step() != OnboardingStep::sharing)
        m->advance();
    EXPECT_FALSE(m->canAdvance());
    m->setSharesCrashReports(true);
    EXPECT_FALSE(m->canAdvance());
    m->setSharesUsageStatistics(false);
    EXPECT_TRUE(m->canAdvance());
}

TEST(OnboardingModel, LaterRunShowsTheStoredAnswers) {
    Fixture f;
    f.load([](AppSettings& s) {
        // This flag is what separates a later run from a first one: the usage question, never
        // answered here, now reads as false instead of open.
        s.setHasSeenWelcome(true);
        s.setSharesCrashReports(true);
        s.setChallengeMode(ChallengeMode::always);
    });
    auto m = f.model();
    EXPECT_EQ(m->sharesCrashReports(), true);
    EXPECT_EQ(m->sharesUsageStatistics(), false);
    // The model has only an on/off switch, so the stored "always" shows as on.
    EXPECT_TRUE(m->challengeMode());
}

TEST(OnboardingModel, GoalOutsideTheRhythmsIsKept) {
    Fixture f;
    // The rhythms stand for 3, 5 and 10 corrections a day. A goal of 7 matches none of them.
    f.load([](AppSettings& s) { s.setDailyGoal(7); });
    auto m = f.model();
    EXPECT_EQ(m->rhythm(), std::nullopt);
    EXPECT_EQ(m->goalSummary(), QStringLiteral("7 corrections / jour"));
    goTo(*m, OnboardingStep::download);
    m->finish();
    EXPECT_TRUE(m->isFinished());
    // With no rhythm chosen, finishing must leave the goal alone; rounding to the nearest rhythm
    // would change a setting the user never touched here.
    EXPECT_EQ(f.settings->dailyGoal(), 7);

    m->restart();
    m->chooseRhythm(DailyRhythm::intensive);
    EXPECT_EQ(m->goalSummary(), QStringLiteral("10 corrections / jour"));
}

TEST(OnboardingModel, NoLearnedLanguageHoldsTheLanguagesStep) {
    Fixture f;
    f.load([](AppSettings& s) { s.setLearnedLanguages({}); });
    auto m = f.model();
    // With no primary language to take a level from, the model falls back to b2, and there is no
    // language to name in the title.
    EXPECT_EQ(m->level(), CEFRLevel::b2);
    EXPECT_EQ(m->levelTitle(), std::nullopt);
    EXPECT_EQ(m->languagesSummary(), QStringLiteral("Français → aucune"));
    // Two moves: from the welcome to the access step, then to the languages.
    m->advance();
    m->advance();
    ASSERT_EQ(m->step(), OnboardingStep::languages);
    EXPECT_FALSE(m->canAdvance());
    // advance() checks the condition itself, so calling it on a blocked step is harmless even if
    // the caller did not ask canAdvance() first.
    m->advance();
    EXPECT_EQ(m->step(), OnboardingStep::languages);
    m->toggleLearned(Language::german);
    EXPECT_TRUE(m->canAdvance());
    EXPECT_EQ(m->levelTitle(), QStringLiteral("Mon niveau en allemand"));
}

// The first learned language is the primary one, and the level shown belongs to it. The stored
// levels of the other languages are remembered through removals, which the steps below trace.
TEST(OnboardingModel, LearnedLanguageEditsFollowTheStoredLevels) {
    Fixture f;
    f.load([](AppSettings& s) {
        s.setLearnedLanguages({{Language::english, CEFRLevel::b2}, {Language::spanish, CEFRLevel::a2}});
    });
    auto m = f.model();
    QSignalSpy levels(m.get(), &OnboardingModel::levelChanged);

    m->toggleLearned(Language::english);
    // Removing English from [english, spanish] makes Spanish the primary, so the level goes from
    // b2 to a2.
    EXPECT_EQ(m->learnedLanguages(), std::vector{Language::spanish});
    EXPECT_EQ(m->level(), CEFRLevel::a2) << "the level follows the new primary language";
    m->toggleLearned(Language::english);
    // A language added again goes to the end, so English does not regain its first place.
    EXPECT_EQ(m->learnedLanguages(), (std::vector{Language::spanish, Language::english}));
    EXPECT_EQ(m->level(), CEFRLevel::a2) << "adding a second language keeps the primary's level";
    // Only the removal changed the level. The second toggle kept a2 and must not signal.
    EXPECT_EQ(levels.count(), 1);
    EXPECT_EQ(m->languagesSummary(), QStringLiteral("Français → Espagnol, Anglais"));

    // The native language cannot be learned; picking the primary one as native drops it.
    m->toggleLearned(Language::french);
    EXPECT_EQ(m->learnedLanguages(), (std::vector{Language::spanish, Language::english}));
    m->pickNative(Language::spanish);
    // Dropping Spanish from [spanish, english] makes English primary again, and its stored b2
    // comes back with it.
    EXPECT_EQ(m->learnedLanguages(), std::vector{Language::english});
    EXPECT_EQ(m->level(), CEFRLevel::b2);
    // Returning to French does not bring Spanish back; it stays out until it is toggled again
    // below.
    m->pickNative(Language::french);

    goTo(*m, OnboardingStep::download);
    m->toggleLearned(Language::spanish); // the lists stay editable until the end
    // Applies to the primary language alone, here English, as the list is now [english, spanish].
    m->setLevel(CEFRLevel::c1);
    m->finish();
    // Primary at the chosen level, the re-added language at its former one.
    EXPECT_EQ(f.settings->learnedLanguages(),
              (std::vector{LearnedLanguage{Language::english, CEFRLevel::c1},
                           LearnedLanguage{Language::spanish, CEFRLevel::a2}}));
}

// Changes nearly every answer before finishing, so that each stored value differs from what was
// loaded or defaulted, then checks both the values and the order of the writes.
TEST(OnboardingModel, FinishStoresEveryChoiceInOrder) {
    Fixture f;
    f.load([](AppSettings& s) {
        s.setLearnedLanguages({{Language::english, CEFRLevel::b2}, {Language::spanish, CEFRLevel::a2}});
        s.setTargetLanguage(Language::english);
    });
    auto m = f.model();
    QSignalSpy targets(f.settings.get(), &AppSettings::targetLanguageChanged);
    // English also leaves the learned list here, which leaves [spanish] at level a2.
    m->pickNative(Language::english);    // the stored target is now the native language
    m->toggleLearned(Language::italian); // [spanish, italian]
    m->chooseRhythm(DailyRhythm::calm);
    m->setChallengeMode(true);
    m->setRemindsDaily(false);
    goTo(*m, OnboardingStep::download);
    // goTo() had answered this with false; the later answer is the one stored.
    m->setSharesCrashReports(true);
    m->finish();

    const AppSettings& s = *f.settings;
    EXPECT_EQ(s.nativeLanguage(), Language::english);
    // Italian has no stored level and takes the current one, a2, which came from Spanish.
    EXPECT_EQ(s.learnedLanguages(), (std::vector{LearnedLanguage{Language::spanish, CEFRLevel::a2},
                                                 LearnedLanguage{Language::italian, CEFRLevel::a2}}));
    // English is no longer learned, so the target moves to the first learned language.
    EXPECT_EQ(s.targetLanguage(), Language::spanish);
    // The calm rhythm is stored as its number of corrections, 3.
    EXPECT_EQ(s.dailyGoal(), 3);
    // The daily reminder switch is stored under the spaced repetition setting.
    EXPECT_FALSE(s.spacedRepetition());
    // Switching the challenge on from its off state gives "repeated", not "always".
    EXPECT_EQ(s.challengeMode(), ChallengeMode::repeated);
    EXPECT_TRUE(s.sharesCrashReports());
    // Sharing is dated with the injected clock at the moment it is stored.
    EXPECT_EQ(s.crashReportsSharedSince(), kNow);
    EXPECT_FALSE(s.sharesUsageStatistics());
    EXPECT_TRUE(s.hasSeenWelcome());

    // The native language goes first (its side effects run on the old list), the welcome flag last.
    const QStringList& w = f.store->writes;
    // Guards front() and back(), which must not be called on an empty list.
    ASSERT_FALSE(w.isEmpty());
    // A reference to the live list, so later writes show up in it too.
    EXPECT_EQ(w.front(), QStringLiteral("nativeLanguage"));
    // Written last, the flag cannot be set while other answers are still unsaved: an interruption
    // before it leaves the onboarding to be shown again.
    EXPECT_EQ(w.back(), QStringLiteral("hasSeenWelcome"));
    // Takes the last write of the learned languages, since changing the native language may
    // already have written that list once.
    EXPECT_LT(w.lastIndexOf(QStringLiteral("learnedLanguages")), w.indexOf(QStringLiteral("dailyGoal")));
    EXPECT_LT(w.indexOf(QStringLiteral("dailyGoal")), w.indexOf(QStringLiteral("challengeChoice")));
    EXPECT_LT(w.indexOf(QStringLiteral("challengeChoice")), w.indexOf(QStringLiteral("sharesCrashReports")));

    // Finishing twice writes once.
    const qsizetype written = w.size();
    m->finish();
    EXPECT_EQ(f.store->writes.size(), written);
    EXPECT_FALSE(m->interceptsShortcut());
}

// The settings know three modes but the switch has two positions. On keeps "always" or "repeated"
// and turns only "never" into "repeated"; off gives "never". Going from "always" to on must not
// weaken the choice to "repeated".
TEST(OnboardingModel, ChallengeChoiceIsWrittenOnlyWhenItChanges) {
    struct Case {
        ChallengeMode stored;
        bool toggle;
        ChallengeMode expected;
    };
    for (const Case c : {Case{ChallengeMode::always, true, ChallengeMode::always},
                         Case{ChallengeMode::repeated, true, ChallengeMode::repeated},
                         Case{ChallengeMode::never, true, ChallengeMode::repeated},
                         Case{ChallengeMode::always, false, ChallengeMode::never},
                         Case{ChallengeMode::never, false, ChallengeMode::never}}) {
        Fixture f;
        f.load([&](AppSettings& s) { s.setChallengeMode(c.stored); });
        auto m = f.model();
        m->setChallengeMode(c.toggle);
        goTo(*m, OnboardingStep::download);
        m->finish();
        EXPECT_EQ(f.settings->challengeMode(), c.expected) << rawValue(c.stored).toStdString() << c.toggle;
        // Checks the write itself, not just the result: an unchanged mode must leave no entry. The
        // setup's own write was cleared by load().
        EXPECT_EQ(f.store->writes.contains(QStringLiteral("challengeChoice")), c.stored != c.expected);
    }
}

TEST(OnboardingModel, TargetIsKeptWhenStillLearned) {
    Fixture f;
    f.load([](AppSettings& s) {
        s.setLearnedLanguages({{Language::english, CEFRLevel::b2}, {Language::german, CEFRLevel::b1}});
        s.setTargetLanguage(Language::german);
    });
    auto m = f.model();
    // German is second of three and not the primary, yet remains the target. The target moves only
    // when its language leaves the learned list.
    m->toggleLearned(Language::italian);
    goTo(*m, OnboardingStep::download);
    m->finish();
    EXPECT_EQ(f.settings->targetLanguage(), Language::german);
}

// Leaving early throws away the edits, sharing answers included, but still marks the welcome as
// seen. This is not the same as finishing, so the finished state stays false.
TEST(OnboardingModel, DismissWritesOnlyTheWelcomeFlag) {
    Fixture f;
    f.load();
    auto m = f.model();
    m->toggleLearned(Language::german);
    m->chooseRhythm(DailyRhythm::intensive);
    m->setSharesCrashReports(true);
    m->dismiss();
    EXPECT_EQ(f.store->writes, QStringList{QStringLiteral("hasSeenWelcome")});
    EXPECT_TRUE(f.settings->hasSeenWelcome());
    EXPECT_FALSE(m->isFinished());
}

TEST(OnboardingModel, NavigationAndTheFurthestStep) {
    Fixture f;
    f.load();
    auto m = f.model();
    // There is nothing before the welcome. The call must also leave the direction untouched, or a
    // view could animate a move that did not happen.
    m->back();
    EXPECT_EQ(m->step(), OnboardingStep::welcome);
    EXPECT_FALSE(m->isMovingBack());
    // Three moves: access, languages, then shortcut.
    m->advance();
    m->advance();
    m->advance();
    m->back();
    EXPECT_EQ(m->step(), OnboardingStep::languages);
    EXPECT_TRUE(m->isMovingBack());
    // Going back changes the current step but never lowers the furthest one, and the summary
    // reports the furthest.
    EXPECT_EQ(m->furthestStep(), OnboardingStep::shortcut);
    EXPECT_EQ(m->telemetrySummary().lastStep, OnboardingStep::shortcut);
    m->advance();
    EXPECT_FALSE(m->isMovingBack());

    // The practice shortcut counts only on its own step.
    m->back();
    // The model is on the languages step here, so the attempt is ignored.
    m->tryShortcut();
    EXPECT_FALSE(m->hasTriedShortcut());
    m->advance();
    EXPECT_TRUE(m->interceptsShortcut());
    m->tryShortcut();
    EXPECT_TRUE(m->hasTriedShortcut());

    goTo(*m, OnboardingStep::download);
    // The download step is the last one; leaving it takes finish(), not advance().
    m->advance();
    EXPECT_EQ(m->step(), OnboardingStep::download);
    m->setAccessGranted(true);
    m->finish();
    EXPECT_EQ(m->telemetrySummary(), (TelemetryEvent::OnboardingSummary{true, OnboardingStep::download, true,
                                                                        true, true, true, false}));

    // Starts over on the same instance: progress through the steps is reset, while access, which
    // is a fact about the system and not an answer, is kept.
    m->restart();
    EXPECT_EQ(m->step(), OnboardingStep::welcome);
    EXPECT_EQ(m->furthestStep(), OnboardingStep::welcome);
    EXPECT_FALSE(m->isFinished());
    EXPECT_FALSE(m->hasTriedShortcut());
    EXPECT_TRUE(m->isAccessGranted()) << "the controller refreshes it";
    // finish() stored the refusal and the welcome flag, so the restarted model reads a real false
    // where a first run has no value.
    EXPECT_EQ(m->sharesCrashReports(), false) << "now answered in the settings";
}

TEST(OnboardingModel, EqualWritesSignalNothing) {
    Fixture f;
    f.load();
    auto m = f.model();
    QSignalSpy learned(m.get(), &OnboardingModel::learnedLanguagesChanged);
    QSignalSpy level(m.get(), &OnboardingModel::levelChanged);
    QSignalSpy step(m.get(), &OnboardingModel::stepChanged);
    QSignalSpy native(m.get(), &OnboardingModel::nativeLanguageChanged);
    QSignalSpy shares(m.get(), &OnboardingModel::sharesCrashReportsChanged);
    // Each call up to restart() asks for what is already so: b2 and French are the defaults,
    // French cannot be learned while native, and the model is on its first step with the question
    // open.
    m->setLevel(CEFRLevel::b2);
    m->pickNative(Language::french);
    m->toggleLearned(Language::french);
    m->back();
    m->setSharesCrashReports(std::nullopt);
    m->restart();
    EXPECT_EQ(learned.count() + level.count() + step.count() + native.count() + shares.count(), 0);
    // Going from unanswered to false is a change and signals once. Repeating false is not.
    m->setSharesCrashReports(false);
    m->setSharesCrashReports(false);
    EXPECT_EQ(shares.count(), 1);
}

TEST(OnboardingModel, StoredLearnedListIsCleanedWhenLoaded) {
    Fixture f;
    f.load([](AppSettings& s) {
        // French is the default native language, so its entry is dropped. Of the two German
        // entries the first wins, which gives a2 and not c1.
        s.setLearnedLanguages({{Language::french, CEFRLevel::c2},
                               {Language::german, CEFRLevel::a2},
                               {Language::german, CEFRLevel::c1}});
    });
    auto m = f.model();
    EXPECT_EQ(m->learnedLanguages(), std::vector{Language::german});
    EXPECT_EQ(m->level(), CEFRLevel::a2);
}

TEST(OnboardingModel, DownloadTextsFollowTheCatalog) {
    struct Case {
        double fraction;
        const char* trailing;
        int percent;
    };
    // NaN is not equal to itself, so the fraction check below needs isnan() for this case.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The texts limit the fraction to 0 through 1: 1.2 shows the full size and 100 %, while NaN
    // and -1 show 0 %. For 0.42, 0.42 × 4.2 = 1.764, shown as 1,8.
    for (const Case c :
         {Case{0.42, "1,8 Go sur 4,2 Go · 42 %", 42}, Case{1.2, "4,2 Go sur 4,2 Go · 100 %", 100},
          Case{nan, "0,0 Go sur 4,2 Go · 0 %", 0}, Case{-1, "0,0 Go sur 4,2 Go · 0 %", 0}}) {
        Fixture f(ModelInstallState::notInstalled());
        f.load();
        auto m = f.model();
        // Started after the model was built, so the model has to follow the catalog and not a copy
        // taken at construction.
        f.downloadAt(c.fraction);
        ASSERT_TRUE(f.catalog->isDownloading());
        const OnboardingDownload d = m->download();
        EXPECT_EQ(d.headline, QStringLiteral("Encore un instant"));
        EXPECT_EQ(d.trailing, QString::fromUtf8(c.trailing)) << c.fraction;
        // The raw fraction is kept for whoever draws it.
        EXPECT_TRUE(std::isnan(c.fraction) ? std::isnan(d.fraction) : d.fraction == c.fraction);
        EXPECT_FALSE(d.isReady || d.canRetry);
        // The welcome shows no hint, so the model has to leave it first.
        m->advance();
        EXPECT_EQ(m->downloadHint(), QStringLiteral("Modèle de langue · %1 %").arg(c.percent));
        goTo(*m, OnboardingStep::download);
        // On the download step the main button carries the percentage, and the hint disappears.
        EXPECT_EQ(m->downloadHint(), std::nullopt);
        EXPECT_EQ(m->primaryTitle(), QStringLiteral("Téléchargement… %1 %").arg(c.percent));
        EXPECT_FALSE(m->canAdvance());
        // The install is still held at its gate. Cancelling and settling lets it finish before the
        // fixture is destroyed.
        f.catalog->cancelInstall();
        settle();
    }
}

TEST(OnboardingModel, FailedDownloadCanBeRetried) {
    corvane::testing::LogCapture log;
    Fixture f(ModelInstallState::notInstalled());
    f.load();
    auto m = f.model();
    QSignalSpy catalogChanges(m.get(), &OnboardingModel::catalogChanged);
    // Every step up to the sharing step can be passed without the model being installed.
    goTo(*m, OnboardingStep::sharing);
    m->advance();
    EXPECT_EQ(m->download().note,
              QStringLiteral("Une seule fois. Ensuite tout tourne sur ton ordinateur, sans Internet."));

    // May be set before the start because the fake looks at it only once its gate is open.
    f.provisioner->fails = true;
    // Also starts the first attempt; no earlier download is required.
    m->retryDownload();
    // Lets the install reach its gate. If end() came too early it would find no gate, and the
    // download would stay held.
    settle();
    f.provisioner->end();
    settle();
    ASSERT_TRUE(f.catalog->errorMessage().has_value());
    const OnboardingDownload d = m->download();
    EXPECT_EQ(d.headline, QStringLiteral("Il manque le modèle de langue"));
    EXPECT_EQ(d.note,
              QStringLiteral("Le téléchargement du modèle a échoué.\nPas de connexion : vérifie ton accès à "
                             "Internet, puis relance le téléchargement."));
    // After a failure the trailing text falls back to the full size, with no partial amount.
    EXPECT_EQ(d.trailing, QStringLiteral("4,2 Go"));
    EXPECT_TRUE(d.canRetry);
    EXPECT_EQ(m->primaryTitle(), QStringLiteral("Commencer"));
    EXPECT_GT(catalogChanges.count(), 0);
    // The button already reads "Commencer", but finish() refuses while the model is missing and
    // stores nothing, so the onboarding is not lost.
    m->finish();
    EXPECT_FALSE(m->isFinished());
    EXPECT_FALSE(f.settings->hasSeenWelcome());

    // Same order as before, now with a fresh gate and a download that succeeds.
    f.provisioner->fails = false;
    m->retryDownload();
    settle();
    f.provisioner->end();
    settle();
    EXPECT_EQ(m->download().headline, QStringLiteral("Tout est prêt"));
    // A ready model counts as complete, although the fake reported 0 during the download.
    EXPECT_EQ(m->download().fraction, 1.0);
    EXPECT_EQ(m->primaryTitle(), QStringLiteral("Commencer"));
    m->finish();
    EXPECT_TRUE(m->isFinished());
}

TEST(OnboardingModel, StepTexts) {
    EXPECT_EQ(caption(OnboardingStep::welcome), std::nullopt);
    // The welcome is not counted, so numbering starts at the access step and ends at 6.
    EXPECT_EQ(caption(OnboardingStep::access), QStringLiteral("Étape 1 sur 6 · Accès"));
    EXPECT_EQ(caption(OnboardingStep::download), QStringLiteral("Étape 6 sur 6 · Téléchargement"));
    EXPECT_EQ(numberedOnboardingSteps().size(), 6u);

    Fixture f;
    f.load();
    auto m = f.model();
    EXPECT_EQ(m->primaryTitle(), QStringLiteral("Continuer"));
    EXPECT_EQ(m->downloadHint(), std::nullopt) << "none on the welcome";
    m->advance();
    // Until access is granted the button offers to put it off; granting it changes the title on
    // the same step.
    EXPECT_EQ(m->primaryTitle(), QStringLiteral("Plus tard"));
    EXPECT_EQ(m->downloadHint(), QStringLiteral("Modèle de langue prêt"));
    m->setAccessGranted(true);
    EXPECT_EQ(m->primaryTitle(), QStringLiteral("Continuer"));
    // Questions still open are summed up as off, the same as a refusal.
    EXPECT_EQ(m->sharingSummary(),
              QStringLiteral("Rapports de crash : désactivés · Statistiques : désactivées. Modifiable dans "
                             "Réglages › Confidentialité."));
    m->setSharesCrashReports(true);
    m->setSharesUsageStatistics(true);
    EXPECT_EQ(m->sharingSummary(), QStringLiteral("Rapports de crash : activés · Statistiques : activées. "
                                                  "Modifiable dans Réglages › Confidentialité."));
    // The default goal of 5 comes from the regular rhythm.
    EXPECT_EQ(m->goalSummary(), QStringLiteral("5 corrections / jour"));
}
