/*
 * Runs the application's launch over fakes and checks it by the journal, a list of lines in the
 * order the calls came. The fixture's launch() hands the delegate a set of callbacks that each add
 * a line, and RecordingWindows does the same for the windows while keeping the callbacks it
 * receives, so a test can play the user by calling them. What the launch reads, such as the stored
 * settings and whether the model is installed, has to be set before launch(). Part of the work
 * runs on later turns of the event loop, so tests clear the journal and then pump or wait before
 * they read it.
 */
#include "shell/AppDelegate.h"

#include "ShellFixtures.h"
#include "UpdateFixtures.h"
#include "kit/support/RunTask.h"
#include "shell/FirstWindow.h"
#include "shell/ReviewReminder.h"
#include "shell/ServicesProvider.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using ::testing::ElementsAre;
using testing::FakeServices;
using testing::LogCapture;
using testing::pump;

// Every call the launch makes, in order, as one line each.
struct Journal {
    // The platform callbacks and the windows write to the same list, which keeps the order between
    // the two.
    QStringList lines;
    void add(const QString& line) { lines.append(line); }
};

// Opens nothing: each call becomes a journal line, and the callbacks passed in are kept in public
// members for the tests to call. They are empty until the launch has created the part they belong
// to, and calling an empty std::function throws. The journal is held by reference and must outlive
// this object.
class RecordingWindows final : public ShellWindows {
public:
    explicit RecordingWindows(Journal& journal) : m_journal(journal) {}

    void createWindows(AppEnvironment&) override { m_journal.add("windows"); }
    void createPanel(AppEnvironment&, PanelHooks hooks) override {
        panel = hooks;
        m_journal.add("panel");
    }
    void createStatusItem(AppEnvironment&, MenuActions actions) override {
        menu = actions;
        m_journal.add("status item");
    }
    void createOnboarding(AppEnvironment&,
                          std::function<void(const TelemetryEvent::OnboardingSummary&)> onEnded) override {
        onboardingEnded = onEnded;
        m_journal.add("onboarding");
    }
    void startQuickMenu(AppEnvironment&, std::function<void(QuickCommand)> onCommand) override {
        quickCommand = onCommand;
        m_journal.add("quick menu");
    }
    void bindShortcuts(std::function<void(WritingMode)> onMode, std::function<void()> onReview) override {
        shortcut = onMode;
        reviewShortcut = onReview;
        m_journal.add("shortcuts");
    }
    void hideQuickMenu() override { m_journal.add("hide quick menu"); }
    void setStatusItemVisible(bool visible) override {
        m_journal.add(visible ? "status item shown" : "status item hidden");
    }
    void showOnboardingTip() override { m_journal.add("tip"); }
    bool isOnboardingVisible() const override { return onboardingVisible; }
    // Returning true tells the caller that the onboarding has used the shortcut and that the mode
    // must not run. The line is written only then, but a test can still tell from it whether the
    // question was asked.
    bool takeShortcutInOnboarding() override {
        if (intercepts)
            m_journal.add("onboarding takes shortcut");
        return intercepts;
    }
    void showOnboarding() override {
        onboardingVisible = true;
        m_journal.add("show onboarding");
    }
    void showSettings() override { m_journal.add("show settings"); }
    void showProgress() override { m_journal.add("show progress"); }
    void run(WritingMode mode) override { m_journal.add("run " + rawValue(mode)); }
    // The brackets set a run with a text apart from one without, and make spaces visible, as in
    // "run translate [   ]".
    void run(WritingMode mode, const QString& text) override {
        m_journal.add("run " + rawValue(mode) + " [" + text + "]");
    }
    void run(QuickCommand) override { m_journal.add("run command"); }

    // Set by showOnboarding and never reset in this class; a test sets it to false to play the
    // closing of the onboarding.
    bool onboardingVisible = false;
    bool intercepts = false;
    PanelHooks panel;
    MenuActions menu;
    std::function<void(const TelemetryEvent::OnboardingSummary&)> onboardingEnded;
    std::function<void(QuickCommand)> quickCommand;
    std::function<void(WritingMode)> shortcut;
    std::function<void()> reviewShortcut;

private:
    Journal& m_journal;
};

// Reports each reminder as shown, at once, and displays nothing, so the real ReviewReminder can be
// used and asked for its next date.
class NullNotifier final : public ReminderNotifier {
public:
    void show(const QString&, const QString&, const QString&, std::function<void(bool)> shown) override {
        shown(true);
    }
    void withdraw() override {}
    void setOnActivated(std::function<void()>) override {}
};

// The delegate is declared after the services, the journal and the reminder it works with, so it
// is destroyed before them. Its callbacks capture the fixture, and GoogleTest makes a new fixture
// for each test, so no state passes from one to the next.
class AppDelegateTest : public ::testing::Test {
protected:
    // Launches over the fakes; `environment` holds the variables the launch reads.
    void launch(QProcessEnvironment environment = {}) {
        // The named fields have to follow the order in which Platform declares them. That order
        // says nothing about when they run; the delegate decides that, and the journal shows it.
        delegate.launch(AppDelegate::Platform{
            .environment = environment,
            .migrate = [this] { journal.add("migrate"); },
            .paths =
                [this] {
                    journal.add("paths");
                    return services.paths();
                },
            .settingsStore =
                [this] {
                    journal.add("settings store");
                    return services.settingsStore;
                },
            .build =
                [this](const CorvanePaths&, std::shared_ptr<SettingsStore>) {
                    journal.add("environment");
                    return services.environment();
                },
            .windows =
                [this](AppEnvironment&) {
                    // The delegate takes ownership, and the fixture keeps a plain pointer to reach
                    // the recorded callbacks.
                    auto made = std::make_unique<RecordingWindows>(journal);
                    windows = made.get();
                    return made;
                },
            .applyLoginItem =
                [this](bool wanted) { journal.add(wanted ? "login item on" : "login item off"); },
            .publishServices = [this](ServicesProvider&) { journal.add("services"); },
            .quit = [this] { journal.add("quit"); },
        });
    }

    // To be used after launch() only, since the launch is what builds the environment.
    AppEnvironment& env() { return *delegate.environment(); }

    FakeServices services;
    Journal journal;
    std::shared_ptr<ReviewReminder> reminder =
        std::make_shared<ReviewReminder>(std::make_shared<NullNotifier>());
    AppDelegate delegate{reminder};
    // Null until the launch asks for the windows; owned through the delegate from then on.
    RecordingWindows* windows = nullptr;
};

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrder) {
    // With the welcome seen and the model installed, the launch has nothing to download and no
    // window to open, so only its fixed steps remain.
    services.settingsStore->set(QStringLiteral("hasSeenWelcome"), true);
    services.provisioner->isInstalled = true;
    LogCapture log;
    launch();
    // The whole list has to match, so an extra line fails as much as a missing one. The migration
    // comes before the paths and the settings store are asked for. "status item shown" appears
    // twice: right after the item is created, and again when the system settings are applied.
    EXPECT_THAT(journal.lines, ElementsAre("migrate", "paths", "settings store", "environment", "windows",
                                           "panel", "status item", "status item shown", "onboarding",
                                           "quick menu", "shortcuts", "services",
                                           // system settings, applied once at launch
                                           "status item shown", "login item off"));
    EXPECT_EQ(log.lines().filter("Corvane launched").size(), 1);
    // Background work and the demo request only run later; no window opens for a ready, welcomed user.
    journal.lines.clear();
    // The preload marks the point where the background work has begun; the pump after it gives any
    // unwanted window a chance to show up in the journal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.scripted->prepareCount() == 1; })); // the preload
    pump();
    EXPECT_TRUE(journal.lines.isEmpty()) << journal.lines.join(", ").toStdString();
}

// Looks at the decision alone, without a launch. The first member of the expected value is true
// only when the welcome is unseen and the model missing, the case in which a launch starts the
// download. Forcing replaces the model settings with the onboarding but does not turn the download
// on, as the row with seen and forced set shows.
TEST_F(AppDelegateTest, FirstWindowDecisionTable) {
    struct Case {
        bool seen, ready, forced;
        FirstWindow expected;
    };
    using S = FirstWindow::Shows;
    const Case cases[] = {
        {false, false, false, {true, S::onboarding}}, {false, true, false, {false, S::onboarding}},
        {true, true, false, {false, S::nothing}},     {true, false, false, {false, S::modelSettings}},
        {true, false, true, {false, S::onboarding}},  {false, false, true, {true, S::onboarding}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstWindow::decide(c.seen, c.ready, c.forced), c.expected)
            << c.seen << c.ready << c.forced;

    QProcessEnvironment environment;
    // Only "1" forces the onboarding; another value, even "true", leaves it to the usual decision.
    environment.insert("CORVANE_SHOW_ONBOARDING", "true");
    EXPECT_FALSE(FirstWindow::forcesOnboarding(environment));
    environment.insert("CORVANE_SHOW_ONBOARDING", "1");
    EXPECT_TRUE(FirstWindow::forcesOnboarding(environment));
}

// Nothing is prepared, so the welcome is unseen and the model missing. The install is already
// counted when launch() returns, while its end, the report and the preload need the event loop.
TEST_F(AppDelegateTest, FirstLaunchDownloadsAndShowsTheOnboarding) {
    launch();
    EXPECT_EQ(journal.lines.last(), "show onboarding");
    EXPECT_EQ(services.provisioner->installs, 1);
    // The finished download is reported and the model preloaded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.scripted->prepareCount() >= 1; }));
    EXPECT_EQ(services.telemetry->events().last(),
              TelemetryEvent::modelDownloadEnded(TelemetryEvent::DownloadOutcome::completed));
    EXPECT_GE(services.scripted->prepareCount(), 1);
}

TEST_F(AppDelegateTest, LaterLaunchWithoutModelOpensTheModelSettings) {
    services.settingsStore->set(QStringLiteral("hasSeenWelcome"), true);
    launch();
    EXPECT_EQ(journal.lines.last(), "show settings");
    EXPECT_EQ(env().settingsRoute->section(), SettingsSection::model);
    EXPECT_EQ(services.provisioner->installs, 0);
    // Captured only after the launch, so the message has to come from a later turn of the event
    // loop. The pump that follows leaves room for a second attempt, and a count of one shows there
    // was none.
    LogCapture log;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.lines().filter("Model not preloaded").isEmpty(); }));
    pump();
    EXPECT_EQ(log.lines().filter("Model not preloaded").size(), 1);
}

TEST_F(AppDelegateTest, FailedDownloadOpensTheModelSettingsUnlessTheOnboardingIsShown) {
    services.provisioner->installFails = true;
    launch();
    EXPECT_EQ(journal.lines.last(), "show onboarding");
    // The event is the sign that the failure has been dealt with. Without this wait, the check
    // that no settings were opened would pass before anything had failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.telemetry->events().isEmpty(); })); // the failure
    EXPECT_FALSE(journal.lines.contains("show settings"));
    // A later failure with no onboarding on screen.
    windows->onboardingVisible = false;
    // Needed for the wait below, which ends at the first line and would be satisfied by those left
    // from the launch.
    journal.lines.clear();
    // The provisioner still fails, so this second attempt ends like the first; only the
    // onboarding's absence differs.
    env().catalog->startInstall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !journal.lines.isEmpty(); }));
    EXPECT_EQ(journal.lines, QStringList{"show settings"});
    EXPECT_EQ(services.telemetry->events().last(),
              TelemetryEvent::modelDownloadEnded(TelemetryEvent::DownloadOutcome::failed));
}

TEST_F(AppDelegateTest, OnboardingEndShowsTheTipOrTheModelSettings) {
    launch();
    // A finished onboarding leads to the tip only if the model is ready, so the download has to
    // end first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return env().catalog->isReady(); })); // the download finishes
    journal.lines.clear();
    windows->onboardingEnded({.isFinished = true});
    EXPECT_EQ(journal.lines, QStringList{"tip"});
    journal.lines.clear();
    // An onboarding left early shows nothing, but its end is still reported.
    windows->onboardingEnded({.isFinished = false});
    EXPECT_TRUE(journal.lines.isEmpty());
    EXPECT_EQ(services.telemetry->events().last().name(), QStringLiteral("onboarding_ended"));

    // The model goes missing again, which the catalog learns at the refresh. The same finished
    // onboarding then opens the model settings where it showed the tip before.
    services.provisioner->isInstalled = false;
    env().catalog->refresh();
    windows->onboardingEnded({.isFinished = true});
    EXPECT_EQ(journal.lines, QStringList{"show settings"});
    EXPECT_EQ(env().settingsRoute->section(), SettingsSection::model);
}

TEST_F(AppDelegateTest, ShortcutsHideTheMenuAndTheOnboardingKeepsTheCorrectOne) {
    services.settingsStore->set(QStringLiteral("hasSeenWelcome"), true);
    services.provisioner->isInstalled = true;
    launch();
    journal.lines.clear();
    // The onboarding is ready to take any shortcut, yet translate runs and leaves no "onboarding
    // takes shortcut" line: the question is put for correct alone. The menu is hidden first in
    // both cases, even when the onboarding takes the keys.
    windows->intercepts = true;
    windows->shortcut(WritingMode::correct);
    windows->shortcut(WritingMode::translate);
    EXPECT_EQ(journal.lines, (QStringList{"hide quick menu", "onboarding takes shortcut", "hide quick menu",
                                          "run translate"}));
    journal.lines.clear();
    windows->intercepts = false;
    windows->shortcut(WritingMode::correct);
    EXPECT_EQ(journal.lines, (QStringList{"hide quick menu", "run correct"}));
    journal.lines.clear();
    // Neither the review shortcut nor a quick command hides the menu through this path; each leads
    // straight to its one action.
    windows->reviewShortcut();
    windows->quickCommand(QuickCommand{});
    EXPECT_EQ(journal.lines, (QStringList{"show progress", "run command"}));
}

TEST_F(AppDelegateTest, ServicesRunTheTextUnchangedAndIgnoreAnEmptyOne) {
    services.settingsStore->set(QStringLiteral("hasSeenWelcome"), true);
    services.provisioner->isInstalled = true;
    launch();
    journal.lines.clear();
    ServicesProvider& provider = *delegate.services();
    // Only a truly empty text is dropped, so the first call leaves no line. Three spaces still
    // run, and the line break in "a\nb" is kept.
    provider.correctSelection(QString());
    provider.translateSelection(QStringLiteral("   "));
    provider.rephraseSelection(QStringLiteral("a\nb"));
    provider.correctSelection(QStringLiteral("x"));
    EXPECT_EQ(journal.lines, (QStringList{"run translate [   ]", "run rephrase [a\nb]", "run correct [x]"}));
    journal.lines.clear();
    // Activation brings up the settings, or the onboarding while that is on screen. The flag is
    // set by hand in between to play the second case.
    provider.Activate();
    windows->onboardingVisible = true;
    provider.Activate();
    EXPECT_EQ(journal.lines, (QStringList{"show settings", "show onboarding"}));
}

TEST_F(AppDelegateTest, DemoRequestRunsAtLaunchInTheNamedMode) {
    // An absent mode means the variable is not set at all; an absent expectation means no request
    // is made.
    struct Case {
        QString text;
        std::optional<QString> mode;
        std::optional<QString> expected;
    };
    // The mode has to match exactly: "Translate" with a capital falls back to correct, just like a
    // missing mode. A single space is text enough for a request, but an empty text gives none,
    // whatever the mode.
    const Case cases[] = {
        {"Bonjour", std::nullopt, "run correct [Bonjour]"},
        {"Bonjour", "translate", "run translate [Bonjour]"},
        {"Bonjour", "Translate", "run correct [Bonjour]"},
        {" ", "rephrase", "run rephrase [ ]"},
        {"", "translate", std::nullopt},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        environment.insert("CORVANE_DEMO_TEXT", c.text);
        if (c.mode)
            environment.insert("CORVANE_DEMO_MODE", *c.mode);
        const auto demo = DemoRequest::from(environment);
        if (!c.expected) {
            EXPECT_FALSE(demo);
            continue;
        }
        ASSERT_TRUE(demo);
        EXPECT_EQ("run " + rawValue(demo->mode) + " [" + demo->text + "]", *c.expected);
    }
    QProcessEnvironment environment;
    environment.insert("CORVANE_DEMO_TEXT", "Je suis allé");
    launch(environment);
    // Cleared before the pump because the request runs on a later turn, so the one line left can
    // only come from after the launch.
    journal.lines.clear();
    pump();
    EXPECT_EQ(journal.lines, (QStringList{"run correct [Je suis allé]"}));
}

TEST_F(AppDelegateTest, SystemSettingsFollowChangesOnceThePerBurst) {
    launch();
    // Lets the launch's own pending work finish, so the lines checked below come from the changes
    // alone.
    pump();
    EXPECT_EQ(reminder->nextFire(), std::nullopt); // welcome not seen yet
    journal.lines.clear();
    AppSettings& settings = *env().settings;
    // Two changes without a pump between them make one burst. Nothing is written until the event
    // loop turns, then each setting gets one line with its final value; applying after each change
    // would write more.
    settings.setShowsMenuBarIcon(false);
    settings.setLaunchesAtLogin(true);
    EXPECT_TRUE(journal.lines.isEmpty());
    pump();
    EXPECT_EQ(journal.lines, (QStringList{"status item hidden", "login item on"}));

    // The reminder waits for the welcome to be seen, then is set for nine o'clock. Turning spaced
    // repetition off takes the date away again.
    settings.setHasSeenWelcome(true);
    pump();
    ASSERT_TRUE(reminder->nextFire());
    EXPECT_EQ(reminder->nextFire()->time(), QTime(9, 0));
    settings.setSpacedRepetition(false);
    pump();
    EXPECT_EQ(reminder->nextFire(), std::nullopt);

    // The launch report goes out once, when usage statistics are first turned on.
    auto launches = [&] {
        int count = 0;
        // The comparison adds 1 for a matching event and 0 for the others.
        for (const auto& e : services.telemetry->events())
            count += e.name() == QStringLiteral("app_launched");
        return count;
    };
    EXPECT_EQ(launches(), 0);
    // Switched on, off and on again, with a pump after each change so that each state is really
    // applied; without them the three would merge into one burst. The second switch-on must not
    // report the launch again.
    settings.setSharesUsageStatistics(true);
    pump();
    settings.setSharesUsageStatistics(false);
    pump();
    settings.setSharesUsageStatistics(true);
    pump();
    EXPECT_EQ(launches(), 1);
}

// The settings' automatic-check switch reaches the update mechanism, both ways, once per burst.
TEST_F(AppDelegateTest, TheAutomaticUpdateSettingReachesTheUpdateController) {
    launch();
    // The settings applied at launch go through first, so they cannot be mistaken for the effect
    // of the switch below.
    pump();
    // A channel with a controller that reaches no feed, in place of this build's absent one.
    env().updater =
        std::make_unique<UpdaterModel>(testing::assembledBundle(), testing::fakeUpdateController());
    // The cast is unchecked and holds only because the controller was made by fakeUpdateController
    // just above.
    auto* controller = static_cast<testing::FakeUpdateController*>(env().updater->controller());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->automatic);

    env().settings->setChecksForUpdatesAutomatically(false);
    EXPECT_TRUE(controller->automatic) << "applied on a later turn of the event loop";
    pump();
    EXPECT_FALSE(controller->automatic);
    env().settings->setChecksForUpdatesAutomatically(true);
    pump();
    EXPECT_TRUE(controller->automatic);
}

TEST_F(AppDelegateTest, UpdateActivityReportsWhatTheApplicationDoes) {
    services.settingsStore->set(QStringLiteral("hasSeenWelcome"), true);
    services.provisioner->isInstalled = true;
    launch();
    // No channel in this build: nothing to start, every action does nothing.
    EXPECT_EQ(env().updater->controller(), nullptr);
    EXPECT_EQ(env().updater->status().state(), UpdateStatus::State::unavailable());
    // With no controller the first two calls only have to return without acting. Quitting does not
    // depend on the updater and must still reach the platform, which the last journal line shows.
    delegate.checkForUpdates();
    windows->menu.installUpdate();
    windows->menu.quit();
    EXPECT_EQ(journal.lines.last(), "quit");
}

} // namespace
} // namespace corvane
