/*
 * Drives ModelCatalogModel through installing, cancelling, failing, removing and being destroyed,
 * against a scripted provisioner that holds each install at a gate. A test starts an install, lets
 * the event loop run with settle(), then opens the gate with finish() and settles again before it
 * looks at the outcome. The provisioner's current state is what the catalog reads on creation and
 * on refresh, so tests set it by hand to stage a situation. Progress reports and the end of an
 * install reach the catalog through the event loop, which is why checks follow settle().
 */
#include "kit/models/ModelCatalogModel.h"

#include "../../support/LogCapture.h"
#include "kit/app/CorvaneError.h"
#include "kit/async/AsyncEvent.h"
#include "support/RunTask.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace corvane;
using corvane::testing::LogCapture;
using corvane::testing::settle;

namespace {

// A provisioner whose install waits until the test lets it end, then fails or installs as told.
class ScriptedProvisioner final : public ModelProvisioning {
public:
    ModelInstallState current = ModelInstallState::notInstalled();
    std::exception_ptr installFailure;
    std::exception_ptr removeFailure;
    int states = 0;
    int installs = 0;
    int removals = 0;
    int cancellations = 0;
    // Stays callable after the install has ended, which lets tests send late reports.
    ProgressCallback progress; // of the latest install

    ModelInstallState state(const LLMModel&) const override {
        // state() is const in the interface, so counting its calls needs the cast; the object
        // itself is created non-const.
        ++const_cast<ScriptedProvisioner*>(this)->states;
        return current;
    }
    QCoro::Task<void> install(const LLMModel&, ProgressCallback onProgress, std::stop_token stop) override {
        ++installs;
        progress = std::move(onProgress);
        // The running coroutine owns the gate and the class keeps a weak reference. Once the
        // install is over the gate is gone, and finish() does nothing.
        auto gate = std::make_shared<AsyncEvent>();
        m_gate = gate;
        // wait() yields false when the stop token fires first. Cancelled then leaves before
        // current is touched, so the state read afterwards is still the old one.
        if (!co_await gate->wait(stop)) {
            ++cancellations;
            throw Cancelled();
        }
        // A failure is raised after the gate, so it arrives while the catalog is downloading.
        if (installFailure) {
            std::rethrow_exception(installFailure);
        }
        current = ModelInstallState::ready();
    }
    void remove(const LLMModel&) override {
        // Counted before a possible throw, so failed removals are included.
        ++removals;
        if (removeFailure) {
            std::rethrow_exception(removeFailure);
        }
        current = ModelInstallState::notInstalled();
    }

    // Lets the running install end.
    void finish() {
        if (auto gate = m_gate.lock()) {
            gate->set();
        }
    }

private:
    std::weak_ptr<AsyncEvent> m_gate;
};

class ModelCatalog : public ::testing::Test {
public:
    void SetUp() override {
        model.id = "fixture-model";
        provisioner = std::make_shared<ScriptedProvisioner>();
    }
    // Call this after setting provisioner->current, because the catalog reads its first state
    // while it is being created.
    std::shared_ptr<ModelCatalogModel> makeCatalog() {
        auto made = ModelCatalogModel::create(provisioner, model);
        made->setOnInstalled([this] { ++installedCalls; });
        // A raw pointer is captured on purpose: a shared one inside the model's own callback would
        // keep the model alive, and releasing it could no longer cancel the install.
        made->setOnInstallFailed([this, raw = made.get()] {
            ++failedCalls;
            // Copies what the model shows at the moment of the callback, so tests can check that
            // state and message were set before it ran.
            stateWhenFailed = raw->state();
            messageWhenFailed = raw->errorMessage();
        });
        return made;
    }

    LLMModel model;
    std::shared_ptr<ScriptedProvisioner> provisioner;
    int installedCalls = 0;
    int failedCalls = 0;
    ModelInstallState stateWhenFailed;
    std::optional<QString> messageWhenFailed;
};

TEST_F(ModelCatalog, TwoStartsRunOneInstallThatEndsReady) {
    auto catalog = makeCatalog();
    EXPECT_EQ(provisioner->states, 1);
    EXPECT_EQ(catalog->state(), ModelInstallState::notInstalled());
    // Attached after creation, so the initial read is not among the counted changes.
    QSignalSpy stateChanges(catalog.get(), &ModelCatalogModel::stateChanged);

    catalog->startInstall();
    // The second start must be ignored while the first install is pending; the counter below stays
    // at 1.
    catalog->startInstall();
    settle();
    EXPECT_EQ(provisioner->installs, 1);
    EXPECT_TRUE(catalog->hasInstallTask());
    EXPECT_EQ(catalog->state(), ModelInstallState::downloading(0));
    // A direct install while one runs returns at once.
    corvane::testing::runTask(catalog->install());
    EXPECT_EQ(provisioner->installs, 1);

    provisioner->finish();
    settle();
    EXPECT_TRUE(catalog->isReady());
    EXPECT_FALSE(catalog->hasInstallTask());
    EXPECT_EQ(installedCalls, 1);
    EXPECT_EQ(failedCalls, 0);
    EXPECT_EQ(stateChanges.count(), 2); // downloading, ready

    // Ready: installing again changes nothing and calls nothing.
    catalog->startInstall();
    settle();
    EXPECT_EQ(provisioner->installs, 1);
    EXPECT_EQ(installedCalls, 1);
    EXPECT_EQ(stateChanges.count(), 2);
}

TEST_F(ModelCatalog, ProgressAppliesOnlyWhileDownloadingAndOnlyWhenItChanges) {
    auto catalog = makeCatalog();
    QSignalSpy stateChanges(catalog.get(), &ModelCatalogModel::stateChanged);
    catalog->startInstall();
    settle();
    ASSERT_EQ(stateChanges.count(), 1);
    EXPECT_TRUE(catalog->isDownloading());

    // Reports come from the provisioner's threads and land on the main thread.
    std::thread([report = provisioner->progress] { report(0.25); }).join();
    EXPECT_EQ(catalog->state(), ModelInstallState::downloading(0)); // not before the event loop runs
    settle();
    EXPECT_EQ(catalog->state(), ModelInstallState::downloading(0.25));
    EXPECT_EQ(stateChanges.count(), 2);
    // Repeating the current value must not emit the signal again.
    provisioner->progress(0.25);
    settle();
    EXPECT_EQ(stateChanges.count(), 2);
    // Full progress is not the same as ready: the state changes to ready when install() returns,
    // not at 1.0.
    provisioner->progress(1.0);
    settle();
    EXPECT_TRUE(catalog->isDownloading());
    EXPECT_FALSE(catalog->isReady());

    // refresh() leaves a download alone, even when the files already look complete.
    provisioner->current = ModelInstallState::ready();
    catalog->refresh();
    EXPECT_EQ(catalog->state(), ModelInstallState::downloading(1.0));

    provisioner->finish();
    settle();
    ASSERT_TRUE(catalog->isReady());
    // Taken as a baseline, so the late report below can be shown to cause no signal at all.
    const int changes = stateChanges.count();
    provisioner->progress(0.5); // late report after the end
    settle();
    EXPECT_TRUE(catalog->isReady());
    EXPECT_EQ(stateChanges.count(), changes);

    // With no download running, refresh() takes over whatever the provisioner says, even from
    // ready back to not installed.
    provisioner->current = ModelInstallState::notInstalled();
    catalog->refresh();
    EXPECT_EQ(catalog->state(), ModelInstallState::notInstalled());
}

TEST_F(ModelCatalog, CancelSettlesTheStateWithoutMessageOrCallback) {
    auto catalog = makeCatalog();
    LogCapture log;
    catalog->startInstall();
    settle();
    // This requests the stop; the waiting install sees it when the event loop runs, hence the
    // settle() before the state is checked.
    catalog->cancelInstall();
    EXPECT_TRUE(catalog->hasInstallTask()); // cleared by the task itself once it has ended
    settle();

    EXPECT_EQ(catalog->state(), ModelInstallState::notInstalled());
    EXPECT_EQ(catalog->errorMessage(), std::nullopt);
    EXPECT_EQ(failedCalls, 0);
    EXPECT_EQ(installedCalls, 0);
    EXPECT_FALSE(catalog->hasInstallTask());
    // Giving up is logged as info, whereas a failed install is logged as critical.
    EXPECT_EQ(log.lines(), QStringList{"models/info: Download of fixture-model given up"});

    // The next start is a fresh install.
    catalog->startInstall();
    settle();
    EXPECT_EQ(provisioner->installs, 2);
    provisioner->finish();
    settle();
    EXPECT_TRUE(catalog->isReady());
}

struct FailureCase {
    // Becomes part of the test name, so it must be unique and made of letters and digits.
    const char* title;
    std::exception_ptr failure;
    QString message;
    // The part of the log line after "failed: ".
    QString logLine;
    std::optional<QString> advice = std::nullopt;
};

class ModelCatalogFailure : public ModelCatalog, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ModelCatalogFailure, SettlesTheStateThenSetsTheMessageAndCallsBackOnce) {
    const FailureCase& c = GetParam();
    auto catalog = makeCatalog();
    provisioner->installFailure = c.failure;
    std::optional<ModelInstallState> stateWhenMessageSet;
    // Records the state seen by a listener of the message. It must already be settled, or a view
    // reacting to the signal would show an error beside a running download.
    QObject::connect(catalog.get(), &ModelCatalogModel::errorMessageChanged,
                     [&] { stateWhenMessageSet = catalog->state(); });
    LogCapture log;

    catalog->startInstall();
    settle();
    provisioner->finish();
    settle();

    EXPECT_EQ(catalog->state(), ModelInstallState::notInstalled());
    EXPECT_EQ(stateWhenMessageSet, ModelInstallState::notInstalled());
    EXPECT_EQ(catalog->errorMessage(), c.message);
    EXPECT_EQ(catalog->errorAdvice(), c.advice);
    EXPECT_EQ(failedCalls, 1);
    EXPECT_EQ(stateWhenFailed, ModelInstallState::notInstalled());
    EXPECT_EQ(messageWhenFailed, c.message);
    EXPECT_EQ(installedCalls, 0);
    EXPECT_EQ(log.lines(), QStringList{"models/critical: Download of fixture-model failed: " + c.logLine});

    // A new install clears the message.
    provisioner->installFailure = nullptr;
    catalog->startInstall();
    settle();
    EXPECT_EQ(catalog->errorMessage(), std::nullopt);
    EXPECT_EQ(catalog->errorAdvice(), std::nullopt);
    provisioner->finish();
    settle();
    EXPECT_TRUE(catalog->isReady());
    EXPECT_EQ(failedCalls, 1);
}

// A CorvaneError shows a fixed text to the user and keeps its technical reason for the log. Any
// other std::exception has no such text, so its what() serves as both, as with "disk on fire".
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelCatalogFailure,
    ::testing::Values(
        FailureCase{"OurError",
                    std::make_exception_ptr(CorvaneError::modelDownloadFailed("HTTP 404 for config.json")),
                    "Le téléchargement du modèle a échoué.", "modelDownloadFailed: HTTP 404 for config.json"},
        // The cause adds its line; the technical reason stays in the log.
        FailureCase{
            "DiskFull",
            std::make_exception_ptr(CorvaneError::modelDownloadFailed(
                "cannot write model.safetensors.download: disk full (No space left on device)",
                CorvaneError::DownloadCause::diskFull)),
            "Le téléchargement du modèle a échoué.",
            "modelDownloadFailed: cannot write model.safetensors.download: disk full (No space left on "
            "device)",
            "Espace disque insuffisant : libère de la place sur ton disque, puis relance le "
            "téléchargement."},
        FailureCase{"OtherError", std::make_exception_ptr(std::runtime_error("disk on fire")), "disk on fire",
                    "disk on fire"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.title); });

TEST_F(ModelCatalog, RemoveReReadsTheStateAndOnlyAFailureTouchesTheMessage) {
    provisioner->current = ModelInstallState::ready();
    auto catalog = makeCatalog();
    ASSERT_TRUE(catalog->isReady());

    provisioner->removeFailure = std::make_exception_ptr(CorvaneError::storageFailed("read-only folder"));
    // Set by hand, since the scripted remove() throws before it changes the state. The catalog
    // must read the state again even after a failure, or it would still show ready.
    provisioner->current = ModelInstallState::notInstalled(); // removed halfway, say
    catalog->remove();
    EXPECT_EQ(catalog->errorMessage(), "Ta progression n'a pas pu être enregistrée.");
    EXPECT_EQ(catalog->state(), ModelInstallState::notInstalled());

    // A removal that works keeps the earlier message.
    provisioner->removeFailure = nullptr;
    provisioner->current = ModelInstallState::ready();
    catalog->refresh();
    // This removal succeeds, yet the message from the failed one stays: success does not clear it.
    catalog->remove();
    EXPECT_EQ(catalog->state(), ModelInstallState::notInstalled());
    EXPECT_EQ(catalog->errorMessage(), "Ta progression n'a pas pu être enregistrée.");
    EXPECT_EQ(provisioner->removals, 2);
}

TEST_F(ModelCatalog, ReleasingTheModelCancelsItsInstallAndDropsLateReports) {
    auto catalog = makeCatalog();
    catalog->startInstall();
    settle();
    // A copy of the callback, so it can still be called once the model is gone.
    auto report = provisioner->progress;
    report(0.5); // posted, not yet delivered
    // Drops the last owner, which must request the stop; the single cancellation counted below
    // proves that the waiting install was woken by it.
    catalog.reset();
    settle(); // the posted report and the cancelled install find no model
    report(0.75);
    settle();
    EXPECT_EQ(provisioner->cancellations, 1);
    EXPECT_EQ(installedCalls, 0);
    EXPECT_EQ(failedCalls, 0);
}

} // namespace
