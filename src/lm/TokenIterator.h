#pragma once

#include "lm/Gemma4Model.h"
#include "lm/GenerateParameters.h"
#include "lm/Sampler.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

namespace corvane::lm {

// Reads the remaining prompt tokens into the caches (in steps of prefillStep), then samples one token per
// call until the budget is spent. Cancellation is checked between prefill steps and before each token.
// Borrows the model and the caches; used by one thread, inside the container's exclusive section.
class TokenIterator {
public:
    // `prompt` must hold at least one token; it also seeds the repetition-penalty window.
    TokenIterator(Gemma4Model& model, KvCaches& caches, std::vector<int32_t> prompt,
                  const GenerateParameters& parameters, std::stop_token stop = {});

    // The next token, or nothing once maxTokens were produced or the stop token was triggered.
    // Throws LmError on a model failure.
    std::optional<int32_t> next();

    int generatedCount() const { return generated_; }
    bool cancelled() const { return stop_.stop_requested(); }

private:
    Gemma4Model& model_;
    KvCaches& caches_;
    std::vector<int32_t> prompt_;
    GenerateParameters parameters_;
    std::stop_token stop_;
    Sampler sampler_;
    std::optional<int32_t> last_;
    int generated_ = 0;
};

} // namespace corvane::lm
