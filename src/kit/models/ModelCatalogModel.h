#pragma once

#include "kit/models/LLMModel.h"
#include "kit/models/ModelInstallState.h"
#include "kit/models/ModelProvisioning.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace corvane {

// The observable state of the one downloadable model, shared by the launch sequence, the onboarding, the
// settings' model pane and the update driver: whether it is installed, how far its download is, and the
// last download or removal failure as a French message. It installs, cancels and removes the model through
// its provisioner and tells its owner when an install ends. Nothing here throws to the caller: a failure
// ends in errorMessage(), an English log line and, for installs, onInstallFailed.
//
// Threads: a QObject of the application's main thread, held by a std::shared_ptr (make it with create());
// every field is read and written there, without locks. The provisioner's progress may come from any
// thread: each report is posted to the main thread holding the model weakly and applies only while the
// state is still downloading. The background install holds the model weakly too, so it never keeps the
// model alive; destroying the model cancels it.
class ModelCatalogModel : public QObject, public std::enable_shared_from_this<ModelCatalogModel> {
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    // Reads the provisioner's state of `model` once; no install starts.
    static std::shared_ptr<ModelCatalogModel> create(std::shared_ptr<ModelProvisioning> provisioner,
                                                     LLMModel model);
    ~ModelCatalogModel() override;

    const LLMModel& model() const { return m_model; }

    // Observable; each signals only when its value really changes (two downloading states differ by
    // their fractions). isReady() and isDownloading() change with stateChanged.
    const ModelInstallState& state() const { return m_state; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The line that goes under errorMessage(): the cause of a failed download and what to do about it.
    // Changes with errorMessageChanged.
    const std::optional<QString>& errorAdvice() const { return m_errorAdvice; }
    bool isReady() const { return m_state.kind == ModelInstallState::Kind::ready; }
    bool isDownloading() const { return m_state.kind == ModelInstallState::Kind::downloading; }
    // True from startInstall() until its background install has ended (a cancel does not clear it at once).
    bool hasInstallTask() const { return m_hasInstallTask; }

    // Called on the main thread when an install ends with the model ready, and when one fails for any
    // reason but cancellation. Read at the moment they are called.
    void setOnInstalled(Callback callback) { m_onInstalled = std::move(callback); }
    void setOnInstallFailed(Callback callback) { m_onInstallFailed = std::move(callback); }

    // Re-reads the provisioner's state, except during a download.
    void refresh();
    // Starts install() in the background unless a background install is running.
    void startInstall();
    // The install itself; returns at once unless the state is notInstalled. Never throws.
    QCoro::Task<> install();
    // Cancels the running install, if any; the state settles when it has ended.
    void cancelInstall();
    // Deletes the installed model and re-reads the state. A failure sets errorMessage; an earlier message
    // stays otherwise, and a running install goes on.
    void remove();

Q_SIGNALS:
    void stateChanged();
    void errorMessageChanged();

private:
    ModelCatalogModel(std::shared_ptr<ModelProvisioning> provisioner, LLMModel model);

    static QCoro::Task<> runInstallTask(std::weak_ptr<ModelCatalogModel> weak);
    void applyProgress(double fraction);
    void setState(const ModelInstallState& state);
    void setErrorMessage(const std::optional<QString>& message, const std::optional<QString>& advice = {});

    const std::shared_ptr<ModelProvisioning> m_provisioner;
    const LLMModel m_model;
    ModelInstallState m_state;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_errorAdvice;
    Callback m_onInstalled;
    Callback m_onInstallFailed;
    bool m_hasInstallTask = false;
    std::stop_source m_stop; // of the latest install; stopping a finished one does nothing
};

} // namespace corvane
