/*
 * Builds the application at launch in a fixed order, then sends each user action to the window or
 * service that handles it. launch() has the platform make the environment first and the windows
 * over it, then gives the windows, the services object and the updater closures that lead back
 * here. Those closures hold a QPointer, so a call that comes after the delegate is gone does
 * nothing. startReview(), checkForUpdates() and reopen() test for what launch() builds; methods
 * such as shortcutPressed() and applySystemSettings() need it in place. Work posted with a zero
 * timer waits for a later turn of the event loop.
 */
#include "shell/AppDelegate.h"

#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "shell/FirstWindow.h"
#include "shell/ReviewReminder.h"
#include "shell/ServicesProvider.h"
#include "shortcuts/ShortcutName.h"

#include <QTimer>

namespace corvane {

AppDelegate::AppDelegate(std::shared_ptr<ReviewReminder> reminder, QObject* parent)
    : QObject(parent), m_reminder(std::move(reminder)) {}

// Defined here, where ServicesProvider is complete: the header only declares it, and the
// unique_ptr needs the whole type to delete it.
AppDelegate::~AppDelegate() = default;

// Args follow the action's own signature: a WritingMode is taken by value and moved on, while the
// onboarding summary stays a const reference and is not copied.
template <typename... Args>
std::function<void(Args...)> AppDelegate::whileAlive(void (AppDelegate::*action)(Args...)) {
    return [self = QPointer<AppDelegate>(this), action](Args... args) {
        if (self)
            (self.data()->*action)(std::forward<Args>(args)...);
    };
}

void AppDelegate::launch(Platform platform) {
    m_platform = std::move(platform);
    // Migration is optional and comes before the paths and the settings store are asked for, so
    // both see its result.
    if (m_platform.migrate)
        m_platform.migrate();
    const CorvanePaths paths = m_platform.paths();
    auto settingsStore = m_platform.settingsStore();
    m_environment = m_platform.build(paths, std::move(settingsStore));
    AppEnvironment& env = *m_environment;

    QPointer<AppDelegate> self(this);
    m_windows = m_platform.windows(env);
    m_windows->createWindows(env);
    m_windows->createPanel(env, PanelHooks{
                                    .openSettings = whileAlive(&AppDelegate::openSettings),
                                    .openReview = whileAlive(&AppDelegate::startReview),
                                    .onActivity =
                                        [self] {
                                            // m_environment needs no test of its own: it is set
                                            // before this hook is handed out and is not reset
                                            // afterwards.
                                            if (self)
                                                self->m_environment->progress->refresh();
                                        },
                                });
    m_windows->createStatusItem(env, MenuActions{
                                         .startReview = whileAlive(&AppDelegate::startReview),
                                         .installUpdate = whileAlive(&AppDelegate::checkForUpdates),
                                         .openProgress =
                                             [self] {
                                                 if (self)
                                                     self->m_windows->showProgress();
                                             },
                                         .openSettings =
                                             [self] {
                                                 // Leaves the settings on the section the route
                                                 // already holds, whereas openSettings() chooses one
                                                 // first.
                                                 if (self)
                                                     self->m_windows->showSettings();
                                             },
                                         .quit =
                                             [self] {
                                                 if (self && self->m_platform.quit)
                                                     self->m_platform.quit();
                                             },
                                     });
    m_windows->setStatusItemVisible(env.settings->showsMenuBarIcon());
    m_windows->createOnboarding(env, whileAlive(&AppDelegate::onboardingDidEnd));
    bindEntryPoints();
    // The first step would otherwise run inside launch(), as a QCoro task starts at once when
    // called. With `this` as context, the timer is dropped if the delegate goes first.
    QTimer::singleShot(0, this, [this] { backgroundWork(); });
    // Applied directly once, then observed: the signals report only later changes, so the stored
    // values need this first pass.
    applySystemSettings();
    observeSettings();
    observeRetention();
    startUpdater();
    openFirstWindow();
    QTimer::singleShot(0, this, [this] { runDemoRequest(); });
    qCInfo(lcApp, "Corvane launched");
}

void AppDelegate::bindEntryPoints() {
    AppEnvironment& env = *m_environment;
    QPointer<AppDelegate> self(this);
    m_windows->startQuickMenu(env, [self](QuickCommand command) {
        if (!self)
            return;
        self->m_windows->run(command);
    });
    m_windows->bindShortcuts(whileAlive(&AppDelegate::shortcutPressed),
                             whileAlive(&AppDelegate::startReview));
    // Takes over text that arrives with the request, so run() gets the text as well as the mode
    // and no shortcut path is involved.
    m_services = std::make_unique<ServicesProvider>(
        [self](WritingMode mode, const QString& text) {
            if (!self)
                return;
            self->m_windows->run(mode, text);
        },
        whileAlive(&AppDelegate::reopen));
    if (m_platform.desktopActionsCapture)
        m_services->setDesktopActions([self](const QString& action) {
            // An action that names no known shortcut gives an empty value and is answered with
            // false, as is a call after the delegate is gone.
            const auto name = fromRawValue<ShortcutName>(action);
            if (!self || !name)
                return false;
            // A shortcut that has a writing mode starts a capture in that mode; one without a mode
            // starts the daily review.
            if (const auto mode = writingMode(*name))
                self->shortcutPressed(*mode);
            else
                self->startReview();
            return true;
        });
    // Published last, once the handlers are set, so that a request coming in right after
    // registration finds them.
    if (m_platform.publishServices)
        m_platform.publishServices(*m_services);
}

// The quick menu is hidden before anything else. Only the correction shortcut is offered to the
// onboarding; when it takes the key press, no normal run starts. Any other mode goes straight to
// run().
void AppDelegate::shortcutPressed(WritingMode mode) {
    m_windows->hideQuickMenu();
    if (mode == WritingMode::correct && m_windows->takeShortcutInOnboarding())
        return;
    m_windows->run(mode);
}

void AppDelegate::startReview() {
    if (m_environment)
        m_environment->progress->startReview();
    if (m_windows)
        m_windows->showProgress();
}

void AppDelegate::checkForUpdates() {
    if (m_environment)
        m_environment->updater->checkForUpdates();
}

void AppDelegate::reopen() {
    if (!m_windows)
        return;
    if (m_windows->isOnboardingVisible())
        m_windows->showOnboarding();
    else
        m_windows->showSettings();
}

void AppDelegate::applySystemSettings() {
    // Cleared before any value is read, so a setting changed while this pass runs can queue
    // another one.
    m_settingsApplyQueued = false;
    const AppSettings& settings = *m_environment->settings;
    m_windows->setStatusItemVisible(settings.showsMenuBarIcon());
    if (m_platform.applyLoginItem)
        m_platform.applyLoginItem(settings.launchesAtLogin());
    // The reminder needs both conditions: with spaced repetition on but the welcome not yet seen,
    // the second argument is false.
    m_reminder->schedule(settings.reminderTime(), settings.spacedRepetition() && settings.hasSeenWelcome());
    // There may be no controller. The value is written only when it differs, so a pass caused by
    // another setting leaves the controller alone.
    if (UpdateController* controller = m_environment->updater->controller())
        if (controller->automaticallyChecks() != settings.checksForUpdatesAutomatically())
            controller->setAutomaticallyChecks(settings.checksForUpdatesAutomatically());
    m_environment->syncConsent();
}

void AppDelegate::observeSettings() {
    // A burst of changes is applied once, on a later turn of the event loop, reading every current value.
    const auto queueApply = [this] {
        // Three changes in one turn give one timer: the first sets the flag and the other two
        // return here.
        if (m_settingsApplyQueued)
            return;
        m_settingsApplyQueued = true;
        QTimer::singleShot(0, this, [this] { applySystemSettings(); });
    };
    AppSettings* settings = m_environment->settings.get();
    // These are the settings that applySystemSettings() reads, the last two through syncConsent().
    // A new one must be added in both places, or its changes wait for another setting to change.
    for (auto changed :
         {&AppSettings::showsMenuBarIconChanged, &AppSettings::launchesAtLoginChanged,
          &AppSettings::reminderTimeChanged, &AppSettings::spacedRepetitionChanged,
          &AppSettings::hasSeenWelcomeChanged, &AppSettings::checksForUpdatesAutomaticallyChanged,
          &AppSettings::sharesCrashReportsChanged, &AppSettings::sharesUsageStatisticsChanged})
        connect(settings, changed, this, queueApply);
}

void AppDelegate::observeRetention() {
    connect(m_environment->settings.get(), &AppSettings::historyRetentionChanged, this, [this] {
        // Each change queues its own pass, but the retention is read when the pass runs: two quick
        // changes lead to two passes that both use the later value.
        QTimer::singleShot(0, this, [this] {
            // The environment outlives the delegate's connections; the task holds what it uses.
            m_environment->applyRetention(QDateTime::currentDateTimeUtc());
        });
    });
}

// The steps run in sequence: retention comes first so that progress is loaded from history already
// redacted, and the level review follows the load. The delegate is tested again before
// preloadModel(), which reads its members.
QCoro::Task<> AppDelegate::backgroundWork() {
    QPointer<AppDelegate> self(this);
    AppEnvironment* env = m_environment.get();
    co_await env->applyRetention(QDateTime::currentDateTimeUtc());
    auto progress = env->progress;
    co_await progress->load();
    co_await progress->reviewLevelsIfDue(QDateTime::currentDateTimeUtc(), Calendar::current());
    if (self)
        co_await self->preloadModel();
}

// Everything needed is copied into locals before the first co_await, so the coroutine does not
// touch the delegate once it has been suspended. It runs at launch and again after a model is
// installed.
QCoro::Task<> AppDelegate::preloadModel() {
    auto engine = m_environment->engine;
    auto assistant = m_environment->assistant;
    // The first correction after launch starts from its stored system prompt; a request meanwhile goes first.
    std::vector<Language> languages;
    for (const LearnedLanguage& learned : m_environment->settings->learnedLanguages())
        languages.push_back(learned.language);
    const AssistContext context = m_environment->settings->assistContext();
    // A failure of either step ends in the log, so a model that is not installed yet does not
    // disturb the caller.
    try {
        co_await engine->prepare();
        co_await assistant->prepareCorrections(std::move(languages), context, {});
    } catch (...) {
        qCInfo(lcEngine, "Model not preloaded: %s", qUtf8Printable(describeError(std::current_exception())));
    }
}

void AppDelegate::startUpdater() {
    QPointer<AppDelegate> self(this);
    // The updater gets a function, not a snapshot, so each call reads the session, download and
    // onboarding state of that moment.
    m_environment->updater->start([self]() -> UpdateCheckPolicy::Activity {
        // With no delegate left to ask, the answer reports a download under way instead of an idle
        // application.
        if (!self || !self->m_environment)
            return {.isSessionActive = false, .isModelDownloading = true, .isOnboardingVisible = false};
        return {
            .isSessionActive = self->m_environment->session->isActive(),
            .isModelDownloading = self->m_environment->catalog->isDownloading(),
            .isOnboardingVisible = self->m_windows && self->m_windows->isOnboardingVisible(),
        };
    });
}

void AppDelegate::openFirstWindow() {
    AppEnvironment& env = *m_environment;
    const FirstWindow decision = FirstWindow::decide(env.settings->hasSeenWelcome(), env.catalog->isReady(),
                                                     FirstWindow::forcesOnboarding(m_platform.environment));
    // Callbacks are set before startInstall(), so that an install that ends or fails at once is
    // still reported.
    followModel();
    if (decision.startsDownload)
        env.catalog->startInstall();
    switch (decision.shows) {
    case FirstWindow::Shows::onboarding:
        m_windows->showOnboarding();
        break;
    case FirstWindow::Shows::modelSettings:
        openModelSettings();
        break;
    case FirstWindow::Shows::nothing:
        break;
    }
}

void AppDelegate::openModelSettings() {
    openSettings(SettingsSection::model);
}

void AppDelegate::openSettings(SettingsSection section) {
    // The section is set first, so the window is shown with the route already pointing at it.
    m_environment->settingsRoute->setSection(section);
    m_windows->showSettings();
}

void AppDelegate::followModel() {
    QPointer<AppDelegate> self(this);
    ModelCatalogModel& catalog = *m_environment->catalog;
    catalog.setOnInstalled([self] {
        if (!self)
            return;
        self->m_environment->telemetry->record(
            TelemetryEvent::modelDownloadEnded(TelemetryEvent::DownloadOutcome::completed));
        // Preloading waits for a later turn, which lets the catalog finish its own callback before
        // the engine is used.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->preloadModel();
        });
    });
    catalog.setOnInstallFailed([self] {
        if (!self)
            return;
        self->m_environment->telemetry->record(
            TelemetryEvent::modelDownloadEnded(TelemetryEvent::DownloadOutcome::failed));
        self->modelDownloadDidFail();
    });
}

// While the onboarding is on screen no second window is opened over it; otherwise the model
// settings come up.
void AppDelegate::modelDownloadDidFail() {
    if (m_windows->isOnboardingVisible())
        return;
    openModelSettings();
}

// The end is reported whether or not the onboarding was finished. A missing model comes before the
// tip: a finished onboarding without a ready model opens the model settings, and an unfinished one
// with a ready model shows nothing.
void AppDelegate::onboardingDidEnd(const TelemetryEvent::OnboardingSummary& summary) {
    m_environment->onboardingEnded(summary);
    if (!m_environment->catalog->isReady()) {
        openModelSettings();
        return;
    }
    if (summary.isFinished)
        m_windows->showOnboardingTip();
}

// Does nothing unless the process environment holds a demo request; its text is then run like text
// from the services object.
void AppDelegate::runDemoRequest() {
    const auto demo = DemoRequest::from(m_platform.environment);
    if (!demo)
        return;
    m_windows->run(demo->mode, demo->text);
}

} // namespace corvane
