#pragma once

#include <QtGlobal>
#include <cstdint>
#include <span>
#include <vector>

namespace corvane {

// The length of a longest common subsequence of every pair of suffixes of two id sequences, without the
// full table: rows of one bit per position of `w` (the bit-parallel recurrence of Hyyrö), so building it
// costs one word operation per 64 cells and a look-up is constant. Ids are small non-negative integers. A
// plain value, callable from any thread.
class SuffixLcsTable {
public:
    SuffixLcsTable(std::span<const int> o, std::span<const int> w, int idCount);

    // The length of a longest common subsequence of o[i..] and w[j..].
    int at(qsizetype i, qsizetype j) const;

private:
    qsizetype m_n;
    qsizetype m_m;
    qsizetype m_words; // 64-bit words per row
    // Row k after reading the last k ids of `o`: bit t stands for w[m - 1 - t], and is clear where the common
    // length grows by one when that id joins the suffix of `w`.
    std::vector<std::uint64_t> m_rows;
    // Per row, the set bits in the words before each word (one more entry than words).
    std::vector<std::int32_t> m_onesBefore;
};

} // namespace corvane
