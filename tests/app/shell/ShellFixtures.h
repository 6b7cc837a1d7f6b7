#pragma once

#include "inference/ActiveModelEngine.h"
#include "kit/app/CorvaneError.h"
#include "kit/engine/ScriptedEngine.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/session/InMemorySelectionService.h"
#include "kit/session/ManualSessionTimer.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/telemetry/InMemoryTelemetry.h"
#include "shell/AppEnvironment.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <qcorotimer.h>

namespace corvane::testing {

// Runs the event loop a little: posted events, zero-delay timers and what they start.
inline void pump() {
    QTest::qWait(20);
}

// A provisioner whose model is installed or not as the test says; install() succeeds or fails at once.
class FakeProvisioner final : public ModelProvisioning {
public:
    bool isInstalled = false;
    bool installFails = false;
    int installs = 0;

    ModelInstallState state(const LLMModel&) const override {
        return isInstalled ? ModelInstallState::ready() : ModelInstallState::notInstalled();
    }
    QCoro::Task<void> install(const LLMModel&, ProgressCallback, std::stop_token) override {
        ++installs;
        QTimer later; // a download takes a turn of the event loop at least
        later.setSingleShot(true);
        later.start(0);
        co_await later;
        if (installFails)
            throw CorvaneError::modelDownloadFailed(QStringLiteral("test"));
        isInstalled = true;
        co_return;
    }
    void remove(const LLMModel&) override { isInstalled = false; }
};

// A language detector that counts its calls and answers English.
class CountingDetector final : public LanguageDetecting {
public:
    mutable int calls = 0;
    std::optional<Language> detect(QStringView) const override {
        ++calls;
        return Language::english;
    }
};

// An environment over fakes: in-memory settings, store and selections, a scripted engine behind the
// active engine (installed when the provisioner says so), telemetry kept in memory.
struct FakeServices {
    std::shared_ptr<InMemorySettingsStore> settingsStore = std::make_shared<InMemorySettingsStore>();
    std::shared_ptr<FakeProvisioner> provisioner = std::make_shared<FakeProvisioner>();
    std::shared_ptr<ScriptedEngine> scripted = std::make_shared<ScriptedEngine>(QStringLiteral("test-model"));
    std::shared_ptr<InMemoryTelemetry> telemetry = std::make_shared<InMemoryTelemetry>();
    std::shared_ptr<InMemorySelectionService> selections = std::make_shared<InMemorySelectionService>();
    std::shared_ptr<CountingDetector> detector = std::make_shared<CountingDetector>();
    std::shared_ptr<LearningStore> store = std::make_shared<InMemoryLearningStore>();
    bool storeFails = false;
    BundleInfo bundle{.version = QStringLiteral("1.0.0")};
    QTemporaryDir root;

    AppEnvironment::Parts parts() {
        AppEnvironment::Parts parts;
        parts.telemetry = [t = telemetry](auto) { return t; };
        parts.openStore = [this](const QString&) -> std::shared_ptr<LearningStore> {
            if (storeFails)
                throw CorvaneError::storageFailed(QStringLiteral("unable to open database file"));
            return store;
        };
        parts.provisioner = [p = provisioner] { return p; };
        parts.engine = [s = scripted](std::shared_ptr<ModelProvisioning> provisioner) {
            return std::make_shared<ActiveModelEngine>(
                LLMModelCatalog::main(),
                [provisioner] { return provisioner->state(LLMModelCatalog::main()).isReady(); },
                [s] { return s; });
        };
        parts.progress = [] { return std::make_shared<InertProgress>(); };
        parts.selections = [s = selections] { return s; };
        parts.detector = [d = detector] { return d; };
        parts.timer = [] { return std::make_shared<ManualSessionTimer>(); };
        parts.bundle = bundle;
        return parts;
    }

    CorvanePaths paths() const { return CorvanePaths{root.path()}; }

    std::unique_ptr<AppEnvironment> environment() {
        return std::make_unique<AppEnvironment>(paths(), settingsStore, parts());
    }
};

} // namespace corvane::testing
