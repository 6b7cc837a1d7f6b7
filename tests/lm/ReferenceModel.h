#pragma once

#include "lm/ModelConfig.h"
#include "lm/Safetensors.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace corvane::lm::testing {

// A plain fp64 Gemma 4 text decoder written straight from the architecture notes, for checking the runtime.
// No caches: every call recomputes the whole sequence with full matrices.
class ReferenceModel {
public:
    explicit ReferenceModel(const std::filesystem::path& folder);

    // Soft-capped logits of every position of `ids` (outer index: position).
    std::vector<std::vector<double>> logits(const std::vector<int32_t>& ids) const;

    const ModelConfig& config() const { return config_; }

private:
    using Matrix = std::vector<std::vector<double>>; // [rows][cols]
    Matrix matrix(const std::string& module, int rows, int cols) const;
    std::vector<double> vec(const std::string& name) const;

    ModelConfig config_;
    std::unique_ptr<WeightStore> store_;
};

} // namespace corvane::lm::testing
