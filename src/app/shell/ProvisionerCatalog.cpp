/*
 * Lays a running download over the provisioner's own answer: while the fraction is set, state()
 * reports it, otherwise the provisioner is asked afresh. startInstall() sets the fraction and
 * launches a coroutine that raises it, clears it at the end, emits the signal and then calls at
 * most one of the two callbacks.
 */
#include "shell/ProvisionerCatalog.h"

#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"

#include <QMetaObject>

namespace corvane {

ProvisionerCatalog::ProvisionerCatalog(std::shared_ptr<ModelProvisioning> provisioner, LLMModel model,
                                       QObject* parent)
    : QObject(parent), m_provisioner(std::move(provisioner)), m_model(std::move(model)) {}

ModelInstallState ProvisionerCatalog::state() const {
    if (m_downloading)
        return ModelInstallState::downloading(*m_downloading);
    return m_provisioner->state(m_model);
}

void ProvisionerCatalog::setCallbacks(std::function<void()> onInstalled,
                                      std::function<void()> onInstallFailed) {
    m_onInstalled = std::move(onInstalled);
    m_onInstallFailed = std::move(onInstallFailed);
}

void ProvisionerCatalog::startInstall() {
    // One install at a time: a second request while one runs is dropped.
    if (m_downloading)
        return;
    // Set before the signal, so a listener that reads state() already sees a download at 0.
    m_downloading = 0.0;
    Q_EMIT stateChanged();
    install();
}

QCoro::Task<> ProvisionerCatalog::install() {
    // The catalog may be destroyed during the wait, so the coroutine keeps its own copies and
    // tests this pointer before touching the object again.
    QPointer<ProvisionerCatalog> self(this);
    auto provisioner = m_provisioner;
    const LLMModel model = m_model;
    bool installed = false;
    bool failed = false;
    try {
        co_await provisioner->install(model,
                                      [self](double fraction) {
                                          QMetaObject::invokeMethod(self, [self, fraction] {
                                              // Within an install the fraction only goes up: after
                                              // 0.5 a late 0.4 is ignored, as is a report that
                                              // arrives when no install is running.
                                              if (self && self->m_downloading &&
                                                  fraction > *self->m_downloading) {
                                                  self->m_downloading = fraction;
                                                  Q_EMIT self->stateChanged();
                                              }
                                          });
                                      },
                                      {});
        installed = true;
    } catch (const Cancelled&) {
    } catch (const CorvaneError& error) {
        qCWarning(lcModels, "Model download failed: %s", qUtf8Printable(error.logDescription()));
        failed = true;
    } catch (const std::exception& error) {
        qCWarning(lcModels, "Model download failed: %s", error.what());
        failed = true;
    }
    if (!self)
        co_return;
    self->m_downloading.reset();
    Q_EMIT self->stateChanged();
    // A cancelled install leaves both flags false, so neither callback runs.
    if (installed && self->m_onInstalled)
        self->m_onInstalled();
    else if (failed && self->m_onInstallFailed)
        self->m_onInstallFailed();
}

} // namespace corvane
