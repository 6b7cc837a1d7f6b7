#pragma once

#include "lm/Gemma4Model.h"
#include "lm/GenerateParameters.h"
#include "lm/Sampler.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <optional>
#include <stop_token>
#include <vector>

namespace corvane::lm {

// Reads the remaining prompt tokens into the caches (in steps of prefillStep), then samples one token per
// call until the budget is spent. Cancellation is checked between prefill steps and before each pass.
// With draftTokens, a pass verifies drafted tokens together with the last one and the calls that follow
// return the tokens it kept, one each, before the next pass; the caches then hold exactly what one token
// per pass leaves in them.
// Borrows the model and the caches; used by one thread, inside the container's exclusive section.
class TokenIterator {
public:
    // `prompt` must hold at least one token; it also seeds the repetition-penalty window.
    TokenIterator(Gemma4Model& model, KvCaches& caches, std::vector<int32_t> prompt,
                  const GenerateParameters& parameters, std::stop_token stop = {});

    // The next token, or nothing once maxTokens were produced or the stop token was triggered.
    // Throws LmError on a model failure.
    std::optional<int32_t> next();

    // Tokens already in the caches before the prompt, searched for drafts along with the prompt and the
    // reply (the system text and the user's text the prompt's tail follows).
    void lookUpIn(std::vector<int32_t> earlier);
    // Where drafts come from: what may follow the sequence so far (earlier tokens, the prompt, the reply),
    // at most `count` tokens. PromptLookup::draft unless replaced.
    using Drafter = std::function<std::vector<int32_t>(std::span<const int32_t> sequence, int count)>;
    void draftWith(Drafter drafter) { drafter_ = std::move(drafter); }

    int generatedCount() const { return generated_; }
    // Passes over the model after the prompt's, and drafts they kept: the speculation's yield.
    int passCount() const { return passes_; }
    int acceptedDraftCount() const { return acceptedDrafts_; }
    bool cancelled() const { return stop_.stop_requested(); }

private:
    void verifyDrafts(std::vector<int32_t> drafts);

    Gemma4Model& model_;
    KvCaches& caches_;
    std::vector<int32_t> prompt_;
    GenerateParameters parameters_;
    std::stop_token stop_;
    Sampler sampler_;
    std::optional<int32_t> last_;
    std::vector<int32_t> sequence_; // what drafts are looked up in: earlier tokens, the prompt, the reply
    Drafter drafter_;
    std::deque<int32_t> kept_;      // tokens of the last pass not yet returned
    std::vector<float> every_;      // the last verification's logits, whose storage the next one reuses
    int generated_ = 0, passes_ = 0, acceptedDrafts_ = 0;
};

} // namespace corvane::lm
