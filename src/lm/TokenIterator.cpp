#include "lm/TokenIterator.h"

#include "lm/LmError.h"

#include <algorithm>

namespace corvane::lm {

TokenIterator::TokenIterator(Gemma4Model& model, KvCaches& caches, std::vector<int32_t> prompt,
                             const GenerateParameters& parameters, std::stop_token stop)
    : model_(model), caches_(caches), prompt_(std::move(prompt)), parameters_(parameters),
      stop_(std::move(stop)), sampler_(parameters, prompt_) {
    if (prompt_.empty())
        throw LmError("the token iterator needs at least one prompt token");
}

std::optional<int32_t> TokenIterator::next() {
    if (generated_ >= parameters_.maxTokens || stop_.stop_requested())
        return std::nullopt;
    std::vector<float> logits;
    if (!last_) {
        const size_t step = size_t(std::max(1, parameters_.prefillStep));
        size_t start = 0;
        while (prompt_.size() - start > step) {
            model_.forward(std::span<const int32_t>(prompt_).subspan(start, step), caches_);
            start += step;
            if (stop_.stop_requested())
                return std::nullopt;
        }
        logits = model_.forwardLogits(std::span<const int32_t>(prompt_).subspan(start), caches_);
    } else {
        const int32_t id = *last_;
        logits = model_.forwardLogits(std::span<const int32_t>(&id, 1), caches_);
    }
    if (stop_.stop_requested())
        return std::nullopt;
    last_ = sampler_.sample(logits);
    ++generated_;
    return last_;
}

} // namespace corvane::lm
