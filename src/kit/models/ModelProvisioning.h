#pragma once

#include "kit/models/LLMModel.h"
#include "kit/models/ModelInstallState.h"

#include <QCoroTask>

#include <functional>
#include <stop_token>

namespace corvane {

// Inspects, installs and removes a model. state() is cheap and never touches the network.
class ModelProvisioning {
public:
    using ProgressCallback = std::function<void(double)>; // may be called on any thread

    virtual ~ModelProvisioning() = default;

    virtual ModelInstallState state(const LLMModel& model) const = 0;
    // Throws Cancelled when `stop` is requested, CorvaneError for any other failure.
    virtual QCoro::Task<void> install(const LLMModel& model, ProgressCallback onProgress, std::stop_token stop) = 0;
    // Throws CorvaneError when the deletion fails.
    virtual void remove(const LLMModel& model) = 0;
};

} // namespace corvane
