#include "lm/PromptLookup.h"

#include <algorithm>

namespace corvane::lm {

std::vector<int32_t> PromptLookup::draft(std::span<const int32_t> sequence, int count) {
    const size_t n = sequence.size();
    if (count <= 0 || n < 2)
        return {};
    for (size_t tail = std::min<size_t>(kLongestTail, n - 1); tail >= 1; --tail) {
        const auto pattern = sequence.last(tail);
        // Latest first: an occurrence at `at` ends before the tail itself and has a token after it.
        for (size_t at = n - tail; at-- > 0;) {
            if (!std::equal(pattern.begin(), pattern.end(), sequence.begin() + std::ptrdiff_t(at)))
                continue;
            const size_t most = tail < size_t(kLongestTail) ? std::min(count, kShortTailDrafts) : count;
            const size_t from = at + tail, to = std::min(n, from + most);
            return {sequence.begin() + std::ptrdiff_t(from), sequence.begin() + std::ptrdiff_t(to)};
        }
    }
    return {};
}

} // namespace corvane::lm
