#include "kit/diff/SuffixLcsTable.h"

#include <bit>

namespace corvane {

SuffixLcsTable::SuffixLcsTable(std::span<const int> o, std::span<const int> w, int idCount)
    : m_n(qsizetype(o.size())), m_m(qsizetype(w.size())), m_words((m_m + 63) / 64) {
    // The positions of each id of `w`, reversed, as bit masks; ids absent from `w` have none.
    std::vector<int> maskOf(size_t(idCount), -1);
    std::vector<std::uint64_t> masks;
    for (qsizetype t = 0; t < m_m; ++t) {
        int& slot = maskOf[size_t(w[size_t(m_m - 1 - t)])];
        if (slot < 0) {
            slot = int(masks.size() / size_t(m_words));
            masks.resize(masks.size() + size_t(m_words), 0);
        }
        masks[size_t(slot) * size_t(m_words) + size_t(t / 64)] |= std::uint64_t(1) << (t % 64);
    }

    const size_t words = size_t(m_words);
    m_rows.assign(size_t(m_n + 1) * words, ~std::uint64_t(0));
    m_onesBefore.resize(size_t(m_n + 1) * (words + 1));
    auto count = [&](qsizetype k) {
        const std::uint64_t* row = &m_rows[size_t(k) * words];
        std::int32_t* ones = &m_onesBefore[size_t(k) * (words + 1)];
        ones[0] = 0;
        for (size_t x = 0; x < words; ++x)
            ones[x + 1] = ones[x] + std::popcount(row[x]);
    };
    count(0);
    for (qsizetype k = 0; k < m_n; ++k) {
        const std::uint64_t* previous = &m_rows[size_t(k) * words];
        std::uint64_t* row = &m_rows[size_t(k + 1) * words];
        const int slot = maskOf[size_t(o[size_t(m_n - 1 - k)])];
        if (slot < 0) {
            std::copy(previous, previous + words, row); // an id `w` lacks changes no length
        } else {
            // V' = (V + (V & M)) | (V & ~M), the addition carried across words.
            const std::uint64_t* mask = &masks[size_t(slot) * words];
            std::uint64_t carry = 0;
            for (size_t x = 0; x < words; ++x) {
                const std::uint64_t v = previous[x];
                const std::uint64_t u = v & mask[x];
                const std::uint64_t sum = v + u;
                const std::uint64_t total = sum + carry;
                carry = std::uint64_t(sum < v) | std::uint64_t(total < sum);
                row[x] = total | (v & ~mask[x]);
            }
        }
        count(k + 1);
    }
}

int SuffixLcsTable::at(qsizetype i, qsizetype j) const {
    // The suffix o[i..] is row n - i; w[j..] is its first m - j bits, whose clear bits are the length.
    const qsizetype k = m_n - i;
    const qsizetype c = m_m - j;
    const size_t words = size_t(m_words);
    const std::int32_t* ones = &m_onesBefore[size_t(k) * (words + 1)];
    int set = ones[c / 64];
    if (c % 64 != 0)
        set +=
            std::popcount(m_rows[size_t(k) * words + size_t(c / 64)] & ((std::uint64_t(1) << (c % 64)) - 1));
    return int(c) - set;
}

} // namespace corvane
