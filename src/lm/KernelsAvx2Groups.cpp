// The AVX2 kernels for 4-bit matrices laid out in row groups (RowGroups), for any number of tokens. Built
// with -mavx2 -mfma; only reached after a run-time check of the CPU.
#include "lm/KernelsX86.h"

#include <array>
#include <cstring>
#include <utility>

namespace corvane::lm {

#ifdef CORVANE_HAVE_AVX2
using namespace x86;

namespace {

// The first tile of a group reads it from memory: it fetches that far ahead.
constexpr int kGroupAheadBytes = 4096;
// Three tokens' int16 and int32 sums and float accumulators, and a step's codes, fill the vector registers.
constexpr int kGroupTokensMax = 3;

// One group of 8 rows against T tokens from t0, a row in each vector lane. Per block, each step's 4 code
// bytes of every row meet 4 activation bytes of a token, broadcast, so a row's products stay in its lane
// and need no horizontal sums. Products add up in int16 over half a block (4 steps of at most
// 2 * 2 * 15 * 128, which stays below 2^15), then widen; each block then folds in float, for each row and
// token: acc = fma(scale, fma(dot, d, 8 * residual), acc), then acc = fma(bias, sum, acc). The order does
// not depend on T, t0 or the rows a task takes, so every batch of tokens gives each one the same bits.
template <int T, bool Fetch>
void groupTile(const WeightMatrix& w, const QuantizedActivations& qx, int t0, int group, float* y) {
    const int blocks = w.cols / 64, cols = qx.cols;
    const __m256i mask = _mm256_set1_epi8(0x0F), ones = _mm256_set1_epi16(1);
    const uint8_t* codes = reinterpret_cast<const uint8_t*>(w.groupCodes) + size_t(group) * blocks * 256;
    const uint16_t* scales = w.groupScales + size_t(group) * blocks * 8;
    const uint16_t* biases = w.groupBiases + size_t(group) * blocks * 8;
    const int8_t* xq = qx.q.data() + size_t(t0) * cols;
    __m256 acc[T];
    for (int t = 0; t < T; ++t)
        acc[t] = _mm256_setzero_ps();
    for (int b = 0; b < blocks; ++b) {
        const uint8_t* c = codes + size_t(b) * 256;
        if (Fetch)
            for (int line = 0; line < 4; ++line)
                _mm_prefetch(reinterpret_cast<const char*>(c) + kGroupAheadBytes + 64 * line, _MM_HINT_T0);
        __m256i sum32[T];
        for (int t = 0; t < T; ++t)
            sum32[t] = _mm256_setzero_si256();
        for (int half = 0; half < 2; ++half) {
            __m256i sum16[T];
            for (int t = 0; t < T; ++t)
                sum16[t] = _mm256_setzero_si256();
            for (int s = 4 * half; s < 4 * half + 4; ++s) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 32 * s));
                const __m256i lo = _mm256_and_si256(v, mask),
                              hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), mask);
                for (int t = 0; t < T; ++t) {
                    const int8_t* x = xq + size_t(t) * cols + size_t(b) * 64 + 4 * s;
                    int32_t even, odd;
                    std::memcpy(&even, x, 4);
                    std::memcpy(&odd, x + 32, 4);
                    sum16[t] = _mm256_add_epi16(
                        sum16[t], _mm256_add_epi16(_mm256_maddubs_epi16(lo, _mm256_set1_epi32(even)),
                                                   _mm256_maddubs_epi16(hi, _mm256_set1_epi32(odd))));
                }
            }
            for (int t = 0; t < T; ++t)
                sum32[t] = _mm256_add_epi32(sum32[t], _mm256_madd_epi16(sum16[t], ones));
        }
        const __m256 scale = widenBf16x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(scales + 8 * b)));
        const __m256 bias = widenBf16x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(biases + 8 * b)));
        for (int t = 0; t < T; ++t) {
            const size_t at = size_t(t0 + t) * blocks + b;
            const __m256 dot = _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum32[t]), _mm256_set1_ps(qx.scale[at]),
                                               _mm256_set1_ps(8.0f * qx.residual[at]));
            acc[t] = _mm256_fmadd_ps(scale, dot, acc[t]);
            acc[t] = _mm256_fmadd_ps(bias, _mm256_set1_ps(qx.sum[at]), acc[t]);
        }
    }
    for (int t = 0; t < T; ++t)
        _mm256_storeu_ps(y + size_t(t0 + t) * w.rows + size_t(group) * 8, acc[t]);
}

// groupTile for 1 to kGroupTokensMax tokens, by count - 1.
template <bool Fetch, size_t... T> constexpr auto groupTiles(std::index_sequence<T...>) {
    return std::array{&groupTile<int(T) + 1, Fetch>...};
}

} // namespace

namespace x86 {

// Groups one after another, each against near-equal tiles of tokens (4 tokens as 2 + 2, not 3 + 1): the
// first tile reads the group from memory, the others from L1 or L2.
void q4GroupRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    static constexpr auto first = groupTiles<true>(std::make_index_sequence<kGroupTokensMax>());
    static constexpr auto others = groupTiles<false>(std::make_index_sequence<kGroupTokensMax>());
    const int tiles = (n + kGroupTokensMax - 1) / kGroupTokensMax;
    const char* start = reinterpret_cast<const char*>(w.groupCodes) + size_t(r0 / 8) * (w.cols / 64) * 256;
    const size_t ahead = std::min(size_t(kGroupAheadBytes), size_t(r1 - r0) / 8 * (w.cols / 64) * 256);
    for (size_t at = 0; at < ahead; at += 64)
        _mm_prefetch(start + at, _MM_HINT_T0);
    for (int g = r0 / 8; g < r1 / 8; ++g)
        for (int i = 0, t0 = 0; i < tiles; ++i) {
            const int count = (n - t0) / (tiles - i);
            (i == 0 ? first : others)[size_t(count - 1)](w, qx, t0, g, y);
            t0 += count;
        }
}

} // namespace x86

#endif

} // namespace corvane::lm
