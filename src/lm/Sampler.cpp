/*
 * Turns a logits vector into one token id, either freely or by judging a drafted token. Both paths
 * penalise recent tokens, then take the argmax or draw from filtered weights, and finally push the
 * chosen token into the window. That window shapes the next call's penalty, so calls must follow
 * the order of the sequence.
 */
#include "lm/Sampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace corvane::lm {

// A seed of 0 asks for a random one. Only the tail of the history is kept: 10 tokens with a
// context of 4 start from index 6.
Sampler::Sampler(const GenerateParameters& parameters, std::span<const int32_t> history)
    : parameters_(parameters), rng_(parameters.seed ? parameters.seed : std::random_device{}()) {
    const size_t keep = size_t(std::max(0, parameters.repetitionContextSize));
    const size_t from = history.size() > keep ? history.size() - keep : 0;
    window_.assign(history.begin() + std::ptrdiff_t(from), history.end());
}

void Sampler::applyRepetitionPenalty(std::vector<float>& logits, const std::deque<int32_t>& window,
                                     float penalty) {
    std::unordered_set<int32_t> seen;
    for (int32_t id : window) {
        // Ids outside the logits are skipped, and insert() fails on a repeat, so a token seen
        // twice is penalised once.
        if (id < 0 || size_t(id) >= logits.size() || !seen.insert(id).second)
            continue;
        float& l = logits[size_t(id)];
        // Both branches lower the logit: with penalty 2, 3 becomes 1.5 and -3 becomes -6.
        l = l < 0 ? l * penalty : l / penalty;
    }
}

void Sampler::penalise(std::vector<float>& logits) const {
    if (parameters_.repetitionPenalty > 1.0f && parameters_.repetitionContextSize > 0)
        applyRepetitionPenalty(logits, window_, parameters_.repetitionPenalty);
}

// Requires temperature > 0 and non-empty logits.
std::vector<double> Sampler::weights(const std::vector<float>& logits) const {
    const float invT = 1.0f / parameters_.temperature;
    const float maxLogit = *std::max_element(logits.begin(), logits.end());
    std::vector<double> p(logits.size());
    // Subtracting the maximum makes the largest weight exp(0) = 1, so large logits cannot
    // overflow.
    for (size_t i = 0; i < logits.size(); ++i)
        p[i] = std::exp(double(logits[i] - maxLogit) * invT);
    const bool topK = parameters_.topK > 0 && size_t(parameters_.topK) < p.size();
    const bool topP = parameters_.topP > 0.0f && parameters_.topP < 1.0f;
    if (topK || topP || parameters_.minP > 0.0f) {
        std::vector<int32_t> order(p.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return p[size_t(a)] > p[size_t(b)]; });
        const double total = std::accumulate(p.begin(), p.end(), 0.0);
        const double floor = parameters_.minP * p[size_t(order[0])];
        double cumulative = 0;
        for (size_t rank = 0; rank < order.size(); ++rank) {
            double& v = p[size_t(order[rank])];
            // cumulative covers only the ranks before this one, so the token that crosses topP
            // stays. With shares 0.5, 0.3, 0.2 and topP 0.7, the first two are kept. Rank 0 is
            // exempt from the topP test.
            bool drop = (topK && rank >= size_t(parameters_.topK)) || v < floor ||
                        (topP && rank > 0 && cumulative >= parameters_.topP * total);
            cumulative += v;
            if (drop)
                v = 0;
        }
    }
    return p;
}

void Sampler::remember(int32_t token) {
    if (parameters_.repetitionContextSize > 0) {
        window_.push_back(token);
        while (window_.size() > size_t(parameters_.repetitionContextSize))
            window_.pop_front();
    }
}

int32_t Sampler::sample(std::vector<float>& logits) {
    penalise(logits);
    int32_t chosen = 0;
    if (parameters_.temperature <= 0.0f) {
        chosen = int32_t(std::max_element(logits.begin(), logits.end()) - logits.begin());
    } else {
        const std::vector<double> p = weights(logits);
        // The distribution normalises the weights itself, so they need not sum to 1.
        std::discrete_distribution<int32_t> pick(p.begin(), p.end());
        chosen = pick(rng_);
    }
    remember(chosen);
    return chosen;
}

Sampler::Verdict Sampler::verify(std::vector<float>& logits, int32_t draft) {
    penalise(logits);
    Verdict v;
    if (parameters_.temperature <= 0.0f) {
        v.token = int32_t(std::max_element(logits.begin(), logits.end()) - logits.begin());
        v.accepted = v.token == draft;
    } else {
        std::vector<double> p = weights(logits);
        const double total = std::accumulate(p.begin(), p.end(), 0.0);
        // A draft outside the vocabulary gets probability 0 and is always replaced.
        const double pd = draft >= 0 && size_t(draft) < p.size() ? p[size_t(draft)] / total : 0.0;
        if (std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < pd) {
            v.token = draft;
            v.accepted = true;
        } else {
            if (pd > 0)
                p[size_t(draft)] = 0; // pd < 1 here, so some other token keeps a weight
            std::discrete_distribution<int32_t> pick(p.begin(), p.end());
            v.token = pick(rng_);
        }
    }
    // On rejection the replacement enters the window, not the draft.
    remember(v.token);
    return v;
}

} // namespace corvane::lm
