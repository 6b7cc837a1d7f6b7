#pragma once

#include <cstdint>

namespace corvane::lm {

// Sampling and prefill settings of one generation. Plain value.
struct GenerateParameters {
    int maxTokens = 256;
    float temperature = 0.6f;        // 0: argmax
    float topP = 1.0f;               // active only for 0 < topP < 1
    int topK = 0;                    // 0: off
    float minP = 0.0f;               // 0: off
    float repetitionPenalty = 1.05f; // 1 or less: off
    int repetitionContextSize = 20;
    int prefillStep = 512;
    // Drafts verified per pass: 0 decodes one token a pass; otherwise each pass scores the last token and
    // up to this many tokens copied from earlier in the sequence (PromptLookup), and keeps those the model
    // agrees with. The tokens' distribution is the same either way.
    int draftTokens = 0;
    uint64_t seed = 0; // 0: seeded from the system's entropy
    bool operator==(const GenerateParameters&) const = default;
};

} // namespace corvane::lm
