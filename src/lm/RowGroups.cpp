/*
 * Copies 4-bit weight matrices into an interleaved layout where eight rows advance together, and
 * keeps the memory until destruction. A caller checks fits() before add(), whose size arithmetic
 * relies on it. The matrix then points into the mapping, so its group pointers last no longer than
 * this object.
 */
#include "lm/RowGroups.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace corvane::lm {

RowGroups::~RowGroups() {
    for (const Block& b : blocks_)
        ::munmap(b.data, b.size);
}

bool RowGroups::fits(const WeightMatrix& w) {
    return w.quantized && w.bits == 4 && w.groupSize == 64 && w.scaleType == DType::BF16 && w.rows % 8 == 0 &&
           w.cols % 64 == 0 && w.rows > 0;
}

void RowGroups::add(WeightMatrix& w, ThreadPool& pool) {
    const size_t groups = size_t(w.rows) / 8, blocks = size_t(w.cols) / 64;
    // A block of 64 codes takes 32 bytes per row, 256 per group, plus a 2-byte scale and bias per
    // row. For 16 rows by 128 columns: 1024 + 2 * 64 = 1152 bytes.
    const size_t codeBytes = groups * blocks * 256, paramBytes = groups * blocks * 8 * 2;
    const size_t size = codeBytes + 2 * paramBytes;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(p, size, MADV_HUGEPAGE);
    blocks_.push_back({p, size});
    bytes_ += size;
    auto* codes = static_cast<std::byte*>(p);
    auto* scales = reinterpret_cast<uint16_t*>(codes + codeBytes);
    auto* biases = scales + groups * blocks * 8;
    const int tasks = int(std::min<size_t>(groups, size_t(pool.size()) * 4));
    // Written in order, read from the group's 8 rows side by side.
    pool.parallelFor(tasks, [&](int t) {
        // Tasks take disjoint runs of groups, so they write without locks; 10 groups over 4 tasks
        // split at 0, 2, 5, 7, 10.
        for (size_t g = groups * size_t(t) / size_t(tasks); g < groups * size_t(t + 1) / size_t(tasks); ++g) {
            const std::byte* rows[8];
            for (size_t r = 0; r < 8; ++r)
                rows[r] = w.codes + (g * 8 + r) * w.rowBytes;
            std::byte* dst = codes + g * blocks * 256;
            // Each 32-byte run holds the same eight columns of all eight rows, 4 bytes per row.
            for (size_t b = 0; b < blocks; ++b)
                for (size_t s = 0; s < 8; ++s)
                    for (size_t r = 0; r < 8; ++r, dst += 4)
                        std::memcpy(dst, rows[r] + b * 32 + s * 4, 4);
            for (size_t b = 0; b < blocks; ++b)
                for (size_t r = 0; r < 8; ++r) {
                    const size_t at = (g * 8 + r) * blocks + b;
                    std::memcpy(scales + (g * blocks + b) * 8 + r, w.scales + 2 * at, 2);
                    std::memcpy(biases + (g * blocks + b) * 8 + r, w.biases + 2 * at, 2);
                }
        }
    });
    w.groupCodes = codes;
    w.groupScales = scales;
    w.groupBiases = biases;
}

} // namespace corvane::lm
