#pragma once

#include "kit/models/ModelProvisioning.h"

namespace corvane::testing {

// A model that is already installed, so that a run can be finished.
class ReadyProvisioner final : public ModelProvisioning {
public:
    ModelInstallState state(const LLMModel&) const override { return ModelInstallState::ready(); }
    QCoro::Task<void> install(const LLMModel&, ProgressCallback, std::stop_token) override { co_return; }
    void remove(const LLMModel&) override {}
};

} // namespace corvane::testing
