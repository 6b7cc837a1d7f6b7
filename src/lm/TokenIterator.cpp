/*
 * Yields generated tokens one per call and queues in kept_ what a model pass produced until it is
 * handed out. The first call reads the prompt into the caches; later passes feed last_, alone or
 * with drafts that verifyDrafts checks in the same pass. Unless the run was cancelled, last_ is
 * the one token the caches still lack whenever kept_ runs empty, so the next pass has to start
 * with it.
 */
#include "lm/TokenIterator.h"

#include "lm/LmError.h"
#include "lm/PromptLookup.h"

#include <algorithm>

namespace corvane::lm {

// Members are initialised in declaration order: prompt_ must be declared before sampler_ and
// sequence_, which read it here after the argument was moved into it.
TokenIterator::TokenIterator(Gemma4Model& model, KvCaches& caches, std::vector<int32_t> prompt,
                             const GenerateParameters& parameters, std::stop_token stop)
    : model_(model), caches_(caches), prompt_(std::move(prompt)), parameters_(parameters),
      stop_(std::move(stop)), sampler_(parameters, prompt_), sequence_(prompt_),
      drafter_(&PromptLookup::draft) {
    if (prompt_.empty())
        throw LmError("the token iterator needs at least one prompt token");
}

void TokenIterator::lookUpIn(std::vector<int32_t> earlier) {
    earlier.insert(earlier.end(), sequence_.begin(), sequence_.end());
    sequence_ = std::move(earlier);
}

void TokenIterator::verifyDrafts(std::vector<int32_t> drafts) {
    const int64_t start = caches_.position();
    std::vector<int32_t> batch{*last_};
    batch.insert(batch.end(), drafts.begin(), drafts.end());
    every_ = model_.forwardEvery(batch, caches_, std::move(every_));
    const std::vector<float>& all = every_;
    const size_t vocabulary = all.size() / batch.size();
    std::vector<float> logits(vocabulary);
    size_t kept = 0;
    // Row i of the logits follows batch[i], so it judges drafts[i]. With three drafts at position
    // 100, of which the first two hold, kept_ gets both and the token chosen instead of the third,
    // and the caches roll back from 104 to 103.
    for (size_t i = 0; i <= drafts.size(); ++i) {
        std::copy_n(all.begin() + std::ptrdiff_t(i * vocabulary), vocabulary, logits.begin());
        if (i == drafts.size()) { // every draft kept: the last position gives one more token
            kept_.push_back(sampler_.sample(logits));
            break;
        }
        const Sampler::Verdict v = sampler_.verify(logits, drafts[i]);
        kept_.push_back(v.token);
        if (!v.accepted)
            break;
        ++kept;
    }
    acceptedDrafts_ += int(kept);
    // The caches keep the last token and the drafts kept; the token chosen after them goes in next pass.
    caches_.rollBack(start + 1 + int64_t(kept));
}

std::optional<int32_t> TokenIterator::next() {
    if (generated_ >= parameters_.maxTokens || stop_.stop_requested())
        return std::nullopt;
    auto give = [&] {
        last_ = kept_.front();
        kept_.pop_front();
        sequence_.push_back(*last_);
        ++generated_;
        return last_;
    };
    if (!kept_.empty())
        return give();
    // Drafts only while they fit the budget, with a token to spare for the one the pass itself chooses.
    const int room = std::min({parameters_.draftTokens, parameters_.maxTokens - generated_ - 1,
                               caches_.maxChunk() - 1});
    // With maxTokens 100, 97 tokens generated and draftTokens 8, room is at most 2: two drafts and
    // the pass's own token end exactly at 100.
    if (last_ && room > 0) {
        if (auto drafts = drafter_(sequence_, room); !drafts.empty()) {
            // A drafter set through draftWith may return more than it was asked for.
            drafts.resize(std::min(drafts.size(), size_t(room)));
            ++passes_;
            verifyDrafts(std::move(drafts));
            if (stop_.stop_requested()) {
                kept_.clear();
                return std::nullopt;
            }
            return give();
        }
    }
    std::vector<float> logits;
    if (!last_) {
        const size_t step = size_t(std::max(1, parameters_.prefillStep));
        size_t start = 0;
        // The strict comparison leaves 1 to step tokens for forwardLogits, whose logits are
        // sampled: 8 tokens in steps of 4 go in as 4 and 4.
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
        ++passes_;
    }
    if (stop_.stop_requested())
        return std::nullopt;
    kept_.push_back(sampler_.sample(logits));
    return give();
}

} // namespace corvane::lm
