/*
 * Counts matching leading ids up to the first difference or the bound.
 */
#include "inference/PromptPrefixStore.h"

#include <algorithm>

namespace corvane::PromptPrefix {

int64_t sharedLength(const std::vector<int32_t>& prompt, const std::vector<int32_t>& comparison) {
    // Signed, so an empty prompt gives -1 and the result is 0; two equal prompts of 5 ids give 4.
    const int64_t bound = std::min(int64_t(comparison.size()), int64_t(prompt.size()) - 1);
    int64_t length = 0;
    while (length < bound && prompt[size_t(length)] == comparison[size_t(length)]) {
        ++length;
    }
    return length;
}

} // namespace corvane::PromptPrefix
