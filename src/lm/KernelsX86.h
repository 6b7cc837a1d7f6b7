#pragma once
// What the x86 kernel tables share: KernelsAvx2.cpp (x86-64-v3) and KernelsAvx512.cpp, whose 512-bit
// functions carry their own target. Both files are built with -mavx2 -mfma and reached only after a run-time
// check of the CPU.
#include "lm/Kernels.h"

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <algorithm>
#include <cstring>
#include <immintrin.h>
#define CORVANE_HAVE_AVX2 1

namespace corvane::lm::x86 {

inline float hsum(__m256 v) {
    __m128 s = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    s = _mm_add_ps(s, _mm_movehl_ps(s, s));
    s = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
    return _mm_cvtss_f32(s);
}

// 8 bf16 values as fp32.
inline __m256 widenBf16x8(__m128i h) {
    return _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvtepu16_epi32(h), 16));
}

// 8 bf16 values as fp32; for `count` < 8 only that many are read and the rest are zeros. Scales and
// biases in a checkpoint need not be 2-byte aligned.
inline __m256 loadBf16x8(const std::byte* p, int count) {
    __m128i h;
    if (count == 8) {
        h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        alignas(16) uint16_t part[8] = {};
        std::memcpy(part, p, 2 * size_t(count));
        h = _mm_load_si128(reinterpret_cast<const __m128i*>(part));
    }
    return widenBf16x8(h);
}

// 8 floats; for `count` < 8 only that many are read and the rest are zeros.
inline __m256 loadFloats8(const float* p, int count) {
    if (count == 8)
        return _mm256_loadu_ps(p);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_maskload_ps(p, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes));
}

inline float scaleAt(const std::byte* base, DType type, size_t i) {
    if (type == DType::BF16) {
        uint16_t h;
        std::memcpy(&h, base + 2 * i, 2);
        return bf16ToFloat(h);
    }
    return readFloat(base, type, i);
}

// Fetches the scales and biases of `count` rows from `row` into the cache.
inline void prefetchRowParams(const WeightMatrix& w, int row, int count) {
    const size_t bytes = 2 * size_t(count) * w.groups(), first = 2 * size_t(row) * w.groups();
    for (size_t o = 0; o < bytes; o += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(w.scales) + first + o, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(w.biases) + first + o, _MM_HINT_T0);
    }
}

// Fetches a task's codes a fixed distance ahead of the decode kernels, in their order: groups of `groupRows`
// rows, one 64-byte line of each row per step, into L1 and, twice as far ahead, into L2. A short
// distance into L1 works better than a whole group ahead: the lines arrive in time and leave L1 room for the
// group being read (down projections have 80 KB groups), and a task's first rows come warm too. The L2
// level keeps more lines on their way than L1's misses in flight allow. The hardware prefetchers do not
// follow these many short row streams at the kernel's rate.
class CodePrefetch {
public:
    static constexpr int kAheadBytes = 12 * 1024, kFarBytes = 2 * kAheadBytes;

    CodePrefetch(const WeightMatrix& w, int groupRows, int r0, int r1)
        : w_(w), groupRows_(groupRows), steps_(int((w.rowBytes + 63) / 64)),
          r1_(r1), near_{r0, 0}, far_{r0, 0} {
        for (int s = 0; s < kAheadBytes / (64 * groupRows); ++s)
            step<_MM_HINT_T0>(near_);
        far_ = near_;
        for (int s = 0; s < (kFarBytes - kAheadBytes) / (64 * groupRows); ++s)
            step<_MM_HINT_T1>(far_);
    }

    // One step further: the lines of the step the kernel will read kAheadBytes from now, and of the one
    // twice as far.
    void next() {
        step<_MM_HINT_T0>(near_);
        step<_MM_HINT_T1>(far_);
    }

private:
    struct Cursor {
        int row, step;
    };

    template <int Hint> void step(Cursor& c) {
        if (c.row >= r1_)
            return;
        const int rows = std::min(groupRows_, r1_ - c.row);
        if (Hint == _MM_HINT_T0 && c.step == 0)
            prefetchRowParams(w_, c.row, rows);
        const char* base =
            reinterpret_cast<const char*>(w_.codes) + size_t(c.row) * w_.rowBytes + size_t(c.step) * 64;
        for (int i = 0; i < rows; ++i)
            _mm_prefetch(base + size_t(i) * w_.rowBytes, Hint);
        if (++c.step == steps_) {
            c.step = 0;
            c.row += groupRows_;
        }
    }

    const WeightMatrix& w_;
    const int groupRows_, steps_, r1_;
    Cursor near_, far_;
};

// The kernels for 4-bit matrices without row groups (KernelsAvx2Batch.cpp), each for rows [r0, r1), folding
// each block as the row-group kernels do. 8 tokens or more, through the token tiles of
// QuantizedActivations::tiled.
void q4TiledRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1);
// Fewer than 8 tokens, 8 rows at a time with one row per vector lane.
void q4LaneRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1);
// Any number of tokens of a matrix laid out in row groups (KernelsAvx2Groups.cpp), rows [r0, r1) on
// group boundaries.
void q4GroupRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1);
// The AVX2 table's matrix rows.
void avxMatmulRows(const WeightMatrix& w, const float* x, const QuantizedActivations* qx, int n, float* y,
                   int r0, int r1);

} // namespace corvane::lm::x86
#endif
