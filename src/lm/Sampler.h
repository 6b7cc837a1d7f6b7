#pragma once

#include "lm/GenerateParameters.h"

#include <cstdint>
#include <deque>
#include <random>
#include <span>
#include <vector>

namespace corvane::lm {

// Picks the next token from logits: repetition penalty over a window of recent tokens (seeded with the
// tail of the tokens it is given), then argmax at temperature 0, or a draw from softmax(logits / T)
// after the optional top-k, top-p and min-p filters. Owned by one token iterator.
class Sampler {
public:
    Sampler(const GenerateParameters& parameters, std::span<const int32_t> history);

    // Modifies `logits` (penalty applied). Appends the chosen token to the window.
    int32_t sample(std::vector<float>& logits);
    // The choice at a position whose token was drafted, with the same distribution as sample()'s: at
    // temperature 0 the argmax (the draft is accepted if it is that); otherwise the draft is accepted with
    // its probability p(draft), and a rejected one is replaced by a draw from p without it, renormalised.
    // Appends the chosen token to the window, as sample() does.
    struct Verdict {
        int32_t token = 0;
        bool accepted = false;
    };
    Verdict verify(std::vector<float>& logits, int32_t draft);
    const std::deque<int32_t>& window() const { return window_; }

    // Penalises each distinct id of `window` once: logit / p when positive, logit * p otherwise.
    static void applyRepetitionPenalty(std::vector<float>& logits, const std::deque<int32_t>& window,
                                       float penalty);

private:
    void penalise(std::vector<float>& logits) const;
    // The probabilities sample() draws from at temperature > 0, unnormalised.
    std::vector<double> weights(const std::vector<float>& logits) const;
    void remember(int32_t token);

    GenerateParameters parameters_;
    std::deque<int32_t> window_;
    std::mt19937_64 rng_;
};

} // namespace corvane::lm
