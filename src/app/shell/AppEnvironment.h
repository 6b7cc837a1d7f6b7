#pragma once

#include "access/DesktopProbe.h"
#include "inference/ActiveModelEngine.h"
#include "kit/app/CorvanePaths.h"
#include "kit/engine/LanguageDetecting.h"
#include "kit/engine/WritingAssistant.h"
#include "kit/learning/Calendar.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/LearningStore.h"
#include "kit/learning/ProgressService.h"
#include "kit/models/ModelCatalogModel.h"
#include "kit/models/ModelProvisioning.h"
#include "kit/progress/ProgressModel.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SelectionService.h"
#include "kit/session/SessionTimer.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/SettingsRoute.h"
#include "kit/settings/SettingsStore.h"
#include "kit/telemetry/TelemetryCoordinator.h"
#include "kit/telemetry/TelemetryJournal.h"
#include "kit/telemetry/TelemetryReporting.h"
#include "shell/BundleInfo.h"
#include "shell/ShellPorts.h"
#include "shell/UpdaterModel.h"

#include <QProcessEnvironment>
#include <functional>
#include <memory>

namespace corvane {

// The owner of every long-lived service, built once at launch (and by the command-line tools) and kept
// for the life of the process. GUI thread: built there, and its history operations run there.
class AppEnvironment {
public:
    // How each service is made. live() gives the application's; tests put fakes in.
    struct Parts {
        std::function<std::shared_ptr<TelemetryReporting>(std::shared_ptr<TelemetryJournal>)> telemetry;
        // Opens the learning database; throws CorvaneError when it cannot.
        std::function<std::shared_ptr<LearningStore>(const QString& path)> openStore;
        std::function<std::shared_ptr<ModelProvisioning>()> provisioner;
        std::function<std::shared_ptr<ActiveModelEngine>(std::shared_ptr<ModelProvisioning>)> engine;
        // Empty: the live progress model over the store.
        std::function<std::shared_ptr<ProgressPort>()> progress;
        std::function<std::shared_ptr<SelectionService>()> selections;
        std::function<std::shared_ptr<const LanguageDetecting>()> detector;
        std::function<std::shared_ptr<SessionTimer>()> timer;
        BundleInfo bundle;
        Calendar calendar = Calendar::current();
        Clock now = systemNow;

        // The live services. Without a display (the command-line tools) the selection service is an inert
        // one: nothing there captures text. The backends say how the selection service reaches the desktop.
        static Parts live(const QProcessEnvironment& environment, const CorvanePaths& paths, bool hasDisplay,
                          const DesktopBackends& backends = {});
    };

    AppEnvironment(CorvanePaths paths, std::shared_ptr<SettingsStore> settingsStore, Parts parts);
    ~AppEnvironment();

    // The retention setting applied now: redacts what is older than its cut-off. Never throws.
    QCoro::Task<> applyRetention(QDateTime now);
    // Redacts the whole history, drops the daily review and reloads progress. Rethrows the store's error.
    QCoro::Task<> clearHistory();

    // Set once by the constructor, in this order, and never replaced.
    std::unique_ptr<SettingsRoute> settingsRoute;
    CorvanePaths paths;
    std::shared_ptr<TelemetryJournal> journal;
    std::shared_ptr<TelemetryReporting> telemetry;
    std::shared_ptr<SettingsStore> settingsStore;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<TelemetryCoordinator> telemetrySync;
    std::shared_ptr<LearningStore> store;
    bool isStoragePersistent = false;
    std::shared_ptr<ModelProvisioning> provisioner;
    std::shared_ptr<ActiveModelEngine> engine;
    std::shared_ptr<ModelCatalogModel> catalog;
    std::unique_ptr<LearningRecorder> recorder;
    std::unique_ptr<ProgressService> progressService;
    std::shared_ptr<ProgressPort> progress;
    // The live progress model the windows show; null when a part replaced it.
    std::shared_ptr<ProgressModel> progressModel;
    std::shared_ptr<SelectionService> selections;
    // The session's timer, shared with the panel so that both follow one clock.
    std::shared_ptr<SessionTimer> timer;
    // The session's assistant, over the scheduler in front of `engine`.
    std::shared_ptr<WritingAssistant> assistant;
    std::unique_ptr<AssistSession> session;
    std::unique_ptr<UpdaterModel> updater;

    // Applies the consent in the settings to the reporter; sends the launch report the first time usage
    // statistics are on in this process.
    void syncConsent();
    void onboardingEnded(const TelemetryEvent::OnboardingSummary& summary);

private:
    TelemetryConsent consent() const;
};

} // namespace corvane
