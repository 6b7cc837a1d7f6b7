#pragma once

#include "inference/ActiveModelEngine.h"
#include "inference/ModelRuntime.h"
#include "kit/app/CorvanePaths.h"
#include "kit/models/ModelProvisioning.h"

#include <memory>

namespace corvane::LiveInference {

// The live bottom of the engine chain for `model`: installed when the provisioner reports it ready; the
// local engine is made on the model's install folder at the first request and loads nothing until then.
// `runtime` defaults to corvane_lm.
std::shared_ptr<ActiveModelEngine> engine(const CorvanePaths& paths,
                                          std::shared_ptr<ModelProvisioning> provisioner,
                                          const LLMModel& model,
                                          std::shared_ptr<ModelRuntime> runtime = nullptr);

} // namespace corvane::LiveInference
