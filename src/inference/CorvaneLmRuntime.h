#pragma once

#include "inference/ModelRuntime.h"
#include "lm/Gemma4Model.h"

namespace corvane {

// ModelRuntime over corvane_lm, the project's own CPU runtime.
class CorvaneLmRuntime final : public ModelRuntime {
public:
    explicit CorvaneLmRuntime(lm::RuntimeOptions options = {}) : m_options(options) {}
    std::shared_ptr<LoadedModel> load(const std::filesystem::path& folder) override;

private:
    lm::RuntimeOptions m_options;
};

} // namespace corvane
