#pragma once

#include "kit/models/ModelProvisioning.h"

namespace corvane {

// Model provisioning over a fixed install state, for the snapshot run: every model reports that state,
// installing returns at once without progress and removing does nothing. A plain value, usable from any
// thread.
class DemoProvisioner final : public ModelProvisioning {
public:
    explicit DemoProvisioner(ModelInstallState state) : m_state(state) {}

    ModelInstallState state(const LLMModel&) const override { return m_state; }
    QCoro::Task<void> install(const LLMModel&, ProgressCallback, std::stop_token) override { co_return; }
    void remove(const LLMModel&) override {}

private:
    ModelInstallState m_state;
};

} // namespace corvane
