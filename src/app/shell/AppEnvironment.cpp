/*
 * Makes the application's long-lived services and connects them. Parts::live() fills a set of
 * factories without calling them; the constructor then calls them in dependency order and keeps
 * each result in a member that later steps read. A database that cannot be opened is replaced by a
 * store in memory, so the services above it are built the same way. Afterwards the history
 * operations go through the store, and the consent calls go through the telemetry coordinator.
 */
#include "shell/AppEnvironment.h"

#include "access/AtspiBus.h"
#include "access/LiveAccess.h"
#include "access/SystemFocusAccess.h"
#include "inference/LiveInference.h"
#include "inference/LocalModelProvisioner.h"
#include "inference/NetworkFileFetcher.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"
#include "kit/engine/WritingAssistant.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/session/InMemorySelectionService.h"
#include "kit/session/QtSessionTimer.h"
#include "kit/telemetry/TelemetrySummary.h"
#include "language/Cld2LanguageDetector.h"
#include "shell/LiveProgress.h"
#include "shell/OwnWindowGuard.h"
#include "shell/SwitchableDetector.h"
#include "storage/SQLiteLearningStore.h"
#include "telemetry/PostHogTelemetry.h"

#include <QCoreApplication>

namespace corvane {

// The factories capture their own copies of the environment, paths and backends, so they can be
// called after the arguments are gone. `progress` is left empty, which makes the constructor build
// the live model, and the calendar and clock keep their defaults.
AppEnvironment::Parts AppEnvironment::Parts::live(const QProcessEnvironment& environment,
                                                  const CorvanePaths& paths, bool hasDisplay,
                                                  const DesktopBackends& backends) {
    Parts parts;
    parts.telemetry = [environment, paths](std::shared_ptr<TelemetryJournal> journal) {
        return PostHogTelemetry::live(environment, paths, std::move(journal));
    };
    parts.openStore = [](const QString& path) { return std::make_shared<SQLiteLearningStore>(path); };
    parts.provisioner = [paths] {
        return std::make_shared<LocalModelProvisioner>(paths, std::make_shared<NetworkFileFetcher>());
    };
    parts.engine = [paths](std::shared_ptr<ModelProvisioning> provisioner) {
        return LiveInference::engine(paths, std::move(provisioner), LLMModelCatalog::main());
    };
    // The return type is spelled out because the two branches return different classes.
    parts.selections = [hasDisplay, backends]() -> std::shared_ptr<SelectionService> {
        if (!hasDisplay)
            return std::make_shared<InMemorySelectionService>();
        auto focus = std::make_shared<SystemFocusAccess>(AtspiBus::shared(), backends.wayland);
        const std::shared_ptr<AtspiSelectionService> live = LiveAccess::selectionService(backends);
        // The guard gets the live service, a test for this process being in front, and a capture
        // from the last host to use with it. Both closures share ownership of what they call.
        return std::make_shared<OwnWindowGuard>(
            live,
            [focus] {
                // No front application counts as not being this process.
                const auto front = focus->frontmostApp();
                return front && front->processID == QCoreApplication::applicationPid();
            },
            [live](bool expandingToSentence, bool ignoringSecureFields) {
                return live->captureInLastHost(expandingToSentence, ignoringSecureFields);
            });
    };
    parts.detector = [] { return std::make_shared<Cld2LanguageDetector>(); };
    parts.timer = [] { return std::make_shared<QtSessionTimer>(); };
    parts.bundle = BundleInfo::main();
    return parts;
}

// The order matters: each step reads members set by earlier ones, such as the journal for
// telemetry, the store for the recorder and the provisioner for the engine and catalog.
AppEnvironment::AppEnvironment(CorvanePaths paths_, std::shared_ptr<SettingsStore> settingsStore_,
                               Parts parts) {
    settingsRoute = std::make_unique<SettingsRoute>();
    paths = std::move(paths_);
    journal = std::make_shared<TelemetryJournal>(paths.telemetryJournal());
    telemetry = parts.telemetry(journal);
    settingsStore = std::move(settingsStore_);
    settings = std::make_unique<AppSettings>(settingsStore, [] { return QDateTime::currentDateTimeUtc(); });
    telemetrySync = std::make_unique<TelemetryCoordinator>(telemetry);
    try {
        store = parts.openStore(paths.database());
        // Reached only when opening did not throw, so a failure leaves the flag false and the
        // progress model is told that nothing is kept on disk.
        isStoragePersistent = true;
    } catch (...) {
        qCCritical(lcStorage, "Database unavailable, progress kept in memory: %s",
                   qUtf8Printable(describeError(std::current_exception())));
    }
    if (!store)
        store = std::make_shared<InMemoryLearningStore>();
    provisioner = parts.provisioner();
    engine = parts.engine(provisioner);
    catalog = ModelCatalogModel::create(provisioner, LLMModelCatalog::main());
    recorder = std::make_unique<LearningRecorder>(store, parts.calendar, parts.now);
    progressService = std::make_unique<ProgressService>(store, parts.calendar, parts.now);
    // A supplied progress part leaves progressModel null; code that shows the model must allow for
    // that.
    if (parts.progress) {
        progress = parts.progress();
    } else {
        progressModel =
            std::make_shared<ProgressModel>(*progressService, *recorder, settings.get(), isStoragePersistent);
        progress = std::make_shared<LiveProgress>(progressModel);
    }
    selections = parts.selections();
    timer = parts.timer();
    auto detector = std::make_shared<SwitchableDetector>(parts.detector(), settingsStore);
    assistant = WritingAssistant::prioritizing(engine, detector);
    // Built late because it draws on the assistant, selections, recorder, progress service,
    // settings, timer and telemetry together.
    session = std::make_unique<AssistSession>(assistant, selections, *recorder, *progressService,
                                              settings.get(), timer, telemetry);
    updater = std::make_unique<UpdaterModel>(parts.bundle);
}

AppEnvironment::~AppEnvironment() {
    // A request suspended when the event loop stopped still holds the store: its writes end here anyway.
    store->close();
}

QCoro::Task<> AppEnvironment::applyRetention(QDateTime now) {
    // No cut-off means that the retention setting removes nothing, so the store is not touched.
    const auto before = cutoff(settings->historyRetention(), now);
    if (!before)
        co_return;
    // The local copy keeps the store alive while the coroutine is suspended; no member is read
    // after the wait.
    auto store = this->store;
    try {
        co_await store->redactHistory(*before);
    } catch (const CorvaneError& error) {
        qCCritical(lcStorage, "Retention not applied: %s", qUtf8Printable(error.logDescription()));
    }
}

QCoro::Task<> AppEnvironment::clearHistory() {
    auto store = this->store;
    auto progress = this->progress;
    try {
        // Without a date there is no age limit, so the whole history is redacted.
        co_await store->redactHistory(std::nullopt);
    } catch (const CorvaneError& error) {
        qCCritical(lcStorage, "History not cleared: %s", qUtf8Printable(error.logDescription()));
        // Rethrowing skips the two steps below: when the store fails, the review and the loaded
        // progress stay as they were.
        throw;
    }
    progress->dropReview();
    co_await progress->load();
}

TelemetryConsent AppEnvironment::consent() const {
    return {settings->sharesCrashReports(), settings->sharesUsageStatistics(),
            settings->crashReportsSharedSince()};
}

// The summary is passed as a function, so the settings are read only if the coordinator asks for
// it. The closure uses `this`, which owns the coordinator.
void AppEnvironment::syncConsent() {
    telemetrySync->syncConsent(consent(), [this] { return telemetrySummary(*settings); });
}

// The current consent goes along with the event, so a choice made during the onboarding counts
// without waiting for syncConsent().
void AppEnvironment::onboardingEnded(const TelemetryEvent::OnboardingSummary& summary) {
    telemetrySync->onboardingEnded(
        consent(), [this] { return telemetrySummary(*settings); }, summary);
}

} // namespace corvane
