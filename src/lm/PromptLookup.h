#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvane::lm {

// Drafts the tokens that may come next by looking the last few tokens up earlier in the sequence (the
// prompt, then the reply so far) and copying what followed them there: a reply that corrects or rewrites
// its input mostly copies it. The longest tail that matches (3 tokens, then 2, then 1) wins, at its latest
// earlier place. A shorter tail is weaker evidence and drafts at most kShortTailDrafts: replaying
// corrections, its third and later drafts are mostly wrong, and each costs the pass that scores it. A plain
// function of the sequence; no state.
class PromptLookup {
public:
    static constexpr int kLongestTail = 3;
    static constexpr int kShortTailDrafts = 2;

    // At most `count` drafts for what follows `sequence`; none when its tail appears nowhere before.
    static std::vector<int32_t> draft(std::span<const int32_t> sequence, int count);
};

} // namespace corvane::lm
