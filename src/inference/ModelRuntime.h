#pragma once

#include "lm/GenerateParameters.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace corvane {

// The key-value caches of one sequence. Owned by one request at a time; copy() shares nothing with the
// original, so later writes to either leave the other unchanged.
class ModelCaches {
public:
    virtual ~ModelCaches() = default;
    virtual size_t byteSize() const = 0;
    virtual std::unique_ptr<ModelCaches> copy() const = 0;
};

// What a finished generation measured (the runtime's own prompt reading and sampling).
struct ModelCompletion {
    int64_t promptTokens = 0;
    int64_t generatedTokens = 0;
    double promptSeconds = 0;
    double generationSeconds = 0;
};

// A loaded model. Everything but exclusive() may only be called inside exclusive(), which runs one job at
// a time on the calling thread. Blocking: callers run it on a worker. Failures are thrown as
// std::exception with a reason fit for a log.
class LoadedModel {
public:
    using TextCallback = std::function<bool(const std::string& piece)>; // false: stop generating

    virtual ~LoadedModel() = default;

    virtual void exclusive(const std::function<void()>& job) = 0;

    // The token ids of a system-then-user chat, thinking off, ready for the model's answer.
    virtual std::vector<int32_t> chatTokens(const std::string& system, const std::string& user) = 0;
    virtual std::unique_ptr<ModelCaches> newCaches() = 0;
    // Reads `ids` into the caches at their next positions.
    virtual void forward(std::span<const int32_t> ids, ModelCaches& caches) = 0;
    // Reads the prompt's tokens from `read` on (at least one) into the caches, which hold those before it,
    // then samples until an end token, the budget or `stop`; each piece of decoded text (whole characters)
    // goes to `onText` as it comes. Drafted tokens (parameters.draftTokens) are looked up in the whole
    // prompt. Nothing when generation ended before the runtime's completion figures (onText said stop).
    virtual std::optional<ModelCompletion> generate(std::span<const int32_t> prompt, int64_t read,
                                                    ModelCaches& caches,
                                                    const lm::GenerateParameters& parameters,
                                                    std::stop_token stop, const TextCallback& onText) = 0;
};

// Loads a model folder as downloaded. Blocking; throws std::exception with a reason fit for a log.
class ModelRuntime {
public:
    virtual ~ModelRuntime() = default;
    virtual std::shared_ptr<LoadedModel> load(const std::filesystem::path& folder) = 0;
};

} // namespace corvane
