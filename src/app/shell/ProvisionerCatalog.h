#pragma once

#include "kit/models/ModelProvisioning.h"
#include "shell/ShellPorts.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

namespace corvane {

// The model's download state over the provisioner: installed or not as the provisioner reports it,
// downloading with its fraction while an install started here runs. GUI thread; the install's progress,
// reported from any thread, is brought back to it.
class ProvisionerCatalog final : public QObject, public ModelCatalogPort {
    Q_OBJECT

public:
    ProvisionerCatalog(std::shared_ptr<ModelProvisioning> provisioner, LLMModel model,
                       QObject* parent = nullptr);

    const LLMModel& model() const override { return m_model; }
    ModelInstallState state() const override;
    void startInstall() override;
    void setCallbacks(std::function<void()> onInstalled, std::function<void()> onInstallFailed) override;

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> install();

    std::shared_ptr<ModelProvisioning> m_provisioner;
    const LLMModel m_model;
    std::optional<double> m_downloading; // the fraction while an install runs
    std::function<void()> m_onInstalled;
    std::function<void()> m_onInstallFailed;
};

} // namespace corvane
