/*
 * Runs the install of one model and publishes its state, progress and errors through signals.
 * startInstall() launches a detached task around install(), which marks the state as downloading,
 * awaits the provisioner and then re-reads the real state from it. Progress reports travel through
 * the application's event queue to applyProgress(). Across each suspension only weak references to
 * this object are kept, and members are touched again only after a successful lock.
 */
#include "kit/models/ModelCatalogModel.h"

#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"

#include <QCoreApplication>
#include <exception>

namespace corvane {

std::shared_ptr<ModelCatalogModel> ModelCatalogModel::create(std::shared_ptr<ModelProvisioning> provisioner,
                                                             LLMModel model) {
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required because the install relies on weak_from_this().
    return std::shared_ptr<ModelCatalogModel>(
        new ModelCatalogModel(std::move(provisioner), std::move(model)));
}

// The state is read from the two members before it, so their declaration order matters.
ModelCatalogModel::ModelCatalogModel(std::shared_ptr<ModelProvisioning> provisioner, LLMModel model)
    : m_provisioner(std::move(provisioner)), m_model(std::move(model)),
      m_state(m_provisioner->state(m_model)) {}

ModelCatalogModel::~ModelCatalogModel() {
    m_stop.request_stop(); // nobody is left to show the install
}

void ModelCatalogModel::refresh() {
    // The provisioner does not report downloading, so re-reading now would wipe out the progress
    // shown.
    if (!isDownloading()) {
        setState(m_provisioner->state(m_model));
    }
}

void ModelCatalogModel::startInstall() {
    if (m_hasInstallTask) {
        return;
    }
    // Set before the call because the task may finish without suspending and clear the flag;
    // setting it afterwards would leave it true and block later installs.
    m_hasInstallTask = true;
    runInstallTask(weak_from_this()); // detached; clears m_hasInstallTask when it ends
}

QCoro::Task<> ModelCatalogModel::runInstallTask(std::weak_ptr<ModelCatalogModel> weak) {
    // Declared outside the block so that the strong reference is released before the await;
    // otherwise the task would keep the model alive for the whole download.
    QCoro::Task<> running;
    {
        const std::shared_ptr<ModelCatalogModel> self = weak.lock();
        if (!self) {
            co_return;
        }
        running = self->install(); // runs up to its first suspension here
    }
    co_await running;
    if (const std::shared_ptr<ModelCatalogModel> self = weak.lock()) {
        self->m_hasInstallTask = false;
    }
}

QCoro::Task<> ModelCatalogModel::install() {
    if (m_state.kind != ModelInstallState::Kind::notInstalled) {
        co_return;
    }
    setErrorMessage(std::nullopt);
    setState(ModelInstallState::downloading(0));

    // Everything the suspended install needs is copied: the model object may be gone when it resumes.
    const std::weak_ptr<ModelCatalogModel> weak = weak_from_this();
    const std::shared_ptr<ModelProvisioning> provisioner = m_provisioner;
    const LLMModel model = m_model;
    // A stop request cannot be withdrawn, so each install gets a new source; reusing a cancelled
    // one would stop the next install at once.
    m_stop = std::stop_source();
    const std::stop_token stop = m_stop.get_token();
    auto onProgress = [weak](double fraction) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [weak, fraction] {
                // Locked on delivery, since the model may be destroyed while the call waits in the
                // queue.
                if (const std::shared_ptr<ModelCatalogModel> self = weak.lock()) {
                    self->applyProgress(fraction);
                }
            },
            Qt::QueuedConnection);
    };

    // The outcome is only recorded in the handlers, because members may not be used until the lock
    // below succeeds.
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        co_await provisioner->install(model, onProgress, stop);
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }

    // Held to the end, so a callback that drops the owner's last reference cannot destroy the
    // object midway.
    const std::shared_ptr<ModelCatalogModel> self = weak.lock();
    if (!self) {
        co_return;
    }
    // The state is settled before the message and the callbacks, so they see the final state.
    if (cancelled) {
        qCInfo(lcModels, "Download of %s given up", qUtf8Printable(model.id));
        setState(provisioner->state(model));
    } else if (failure) {
        qCCritical(lcModels, "Download of %s failed: %s", qUtf8Printable(model.id),
                   qUtf8Printable(describeError(failure)));
        setState(provisioner->state(model));
        setErrorMessage(userDescription(failure, CorvaneError::modelDownloadFailed(QString())),
                        userAdvice(failure));
        if (m_onInstallFailed) {
            m_onInstallFailed();
        }
    } else {
        setState(provisioner->state(model));
        // Returning without an exception is not enough: the provisioner must also report the model
        // as ready.
        if (isReady() && m_onInstalled) {
            m_onInstalled();
        }
    }
}

void ModelCatalogModel::cancelInstall() {
    m_stop.request_stop();
}

void ModelCatalogModel::remove() {
    try {
        m_provisioner->remove(m_model);
    } catch (...) {
        setErrorMessage(userDescription(std::current_exception(), CorvaneError::storageFailed(QString())));
    }
    setState(m_provisioner->state(m_model));
}

void ModelCatalogModel::applyProgress(double fraction) {
    // A report still queued when the install ends is dropped here, so it cannot turn a settled
    // state back into downloading.
    if (isDownloading()) {
        setState(ModelInstallState::downloading(fraction));
    }
}

void ModelCatalogModel::setState(const ModelInstallState& state) {
    if (m_state == state) {
        return;
    }
    m_state = state;
    Q_EMIT stateChanged();
}

// Omitting the advice clears the previous one, so advice never outlives its message. Both fields
// are stored before the signal, letting slots read a matching pair.
void ModelCatalogModel::setErrorMessage(const std::optional<QString>& message,
                                        const std::optional<QString>& advice) {
    if (m_errorMessage == message && m_errorAdvice == advice) {
        return;
    }
    m_errorMessage = message;
    m_errorAdvice = advice;
    Q_EMIT errorMessageChanged();
}

} // namespace corvane
