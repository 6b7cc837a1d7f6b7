// Built with -mavx2 -mfma; only reached after a run-time check of the CPU.
#include "lm/TileKernels.h"

#include "lm/WeightTiles.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

namespace corvane::lm {

namespace {

// Sizes the accumulator arrays of both kernels, so n must not exceed it or they would write past
// the arrays on the stack.
constexpr int kMaxTokens = QuantizedActivations::kTileTokens;
constexpr size_t kRecord = WeightTileLayout::kRecordBytes;

// A task's tiles are one run of memory: fetch it into L1 a fixed distance ahead of the kernel, a record
// per step, which one hardware stream does not keep up with at the kernel's rate.
class TilePrefetch {
public:
    static constexpr size_t kAheadBytes = 4096;

    // The tiles of rows [r0, r1) lie back to back, so one pointer can run over them all without
    // regard to tile borders. The constructor requests the first kAheadBytes, 64 cache lines of 64
    // bytes, or fewer when the task ends sooner.
    TilePrefetch(const WeightMatrix& w, int r0, int r1)
        : next_(reinterpret_cast<const char*>(tileRecord(w, r0 / WeightTileLayout::kRows, 0))),
          end_(reinterpret_cast<const char*>(tileRecord(w, r1 / WeightTileLayout::kRows, 0))) {
        for (const char* stop = std::min(end_, next_ + kAheadBytes); next_ < stop; next_ += 64)
            _mm_prefetch(next_, _MM_HINT_T0);
    }

    // Called once per record, before the kernel reads it. Moving on by one record each time keeps
    // the distance steady until next_ reaches end_; after that the call does nothing.
    void next() {
        for (size_t i = 0; i < kRecord / 64 && next_ < end_; ++i, next_ += 64)
            _mm_prefetch(next_, _MM_HINT_T0);
    }

private:
    const char* next_;
    const char* const end_;
};

inline int32_t load4(const int8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// 8 bf16 values widened to fp32.
inline __m256 bf16x8(const std::byte* p) {
    // A bf16 value is the upper half of an fp32, so zero-extending and shifting by 16 is exact:
    // 0x3F80 becomes 0x3F800000, which is 1.0.
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvtepu16_epi32(h), 16));
}

} // namespace

// Each 256-bit load holds four code bytes of 8 rows, one row per 32-bit lane. Products of a block add up in
// int16 over half a block (4 steps of at most 2 * 2 * 15 * 127, below 2^15), then widen once.
void q4TileRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    // Only whole blocks of 64 columns are visited. r0 and r1 have to be multiples of kRows,
    // because rows are located and stored a tile at a time.
    const int blocks = w.cols / 64;
    const __m256i mask = _mm256_set1_epi8(0x0F), ones = _mm256_set1_epi16(1);
    TilePrefetch fetch(w, r0, r1);
    for (int r = r0; r < r1; r += WeightTileLayout::kRows) {
        const std::byte* tile = tileRecord(w, r / WeightTileLayout::kRows, 0);
        __m256 acc[kMaxTokens][2];
        for (int t = 0; t < n; ++t)
            acc[t][0] = acc[t][1] = _mm256_setzero_ps();
        for (int b = 0; b < blocks; ++b) {
            fetch.next();
            const std::byte* rec = tile + size_t(b) * kRecord;
            const __m256 scale0 = bf16x8(rec + WeightTileLayout::kScaleOffset),
                         scale1 = bf16x8(rec + WeightTileLayout::kScaleOffset + 16),
                         bias0 = bf16x8(rec + WeightTileLayout::kBiasOffset),
                         bias1 = bf16x8(rec + WeightTileLayout::kBiasOffset + 16);
            for (int t = 0; t < n; ++t) {
                // Within a block, activation bytes 0 to 31 pair with the low nibbles of the codes
                // and bytes 32 to 63 with the high ones: step k = 1 takes bytes 4 to 7 and 36 to
                // 39.
                const int8_t* xe = qx.q.data() + size_t(t) * qx.cols + size_t(b) * 64;
                __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
                // Four steps reach at most 4 * 7620 = 30480, which int16 holds; all eight could
                // reach 60960 and wrap, hence the two halves.
                for (int half = 0; half < 2; ++half) {
                    __m256i h0 = _mm256_setzero_si256(), h1 = _mm256_setzero_si256();
                    for (int k = 4 * half; k < 4 * half + 4; ++k) {
                        const __m256i e = _mm256_set1_epi32(load4(xe + 4 * k)),
                                      o = _mm256_set1_epi32(load4(xe + 32 + 4 * k));
                        const __m256i c0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 64 * k));
                        const __m256i c1 =
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 64 * k + 32));
                        h0 = _mm256_add_epi16(h0, _mm256_maddubs_epi16(_mm256_and_si256(c0, mask), e));
                        // AVX2 has no byte shift, so 16-bit lanes are shifted and the mask removes
                        // the bits that came over from the neighbouring byte: 0xABCD becomes
                        // 0x0ABC and then 0x0A0C.
                        h0 = _mm256_add_epi16(
                            h0, _mm256_maddubs_epi16(_mm256_and_si256(_mm256_srli_epi16(c0, 4), mask), o));
                        h1 = _mm256_add_epi16(h1, _mm256_maddubs_epi16(_mm256_and_si256(c1, mask), e));
                        h1 = _mm256_add_epi16(
                            h1, _mm256_maddubs_epi16(_mm256_and_si256(_mm256_srli_epi16(c1, 4), mask), o));
                    }
                    // Multiplying by ones adds each pair of int16 values into int32, which leaves
                    // one sum per row in its lane.
                    s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(h0, ones));
                    s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(h1, ones));
                }
                const size_t i = size_t(t) * blocks + size_t(b);
                const __m256 xd = _mm256_set1_ps(qx.scale[i]), xr = _mm256_set1_ps(8.0f * qx.residual[i]),
                             xs = _mm256_set1_ps(qx.sum[i]);
                // A row's block sum is at most 64 * 15 * 127 = 121920, below 2^24, so its
                // conversion to float is exact.
                const __m256 d0 = _mm256_fmadd_ps(_mm256_cvtepi32_ps(s0), xd, xr),
                             d1 = _mm256_fmadd_ps(_mm256_cvtepi32_ps(s1), xd, xr);
                // The scale term goes in before the bias term, each with a single rounding.
                // Another order could change the last bits and break the match with the row-layout
                // kernels.
                acc[t][0] = _mm256_fmadd_ps(bias0, xs, _mm256_fmadd_ps(scale0, d0, acc[t][0]));
                acc[t][1] = _mm256_fmadd_ps(bias1, xs, _mm256_fmadd_ps(scale1, d1, acc[t][1]));
            }
        }
        for (int t = 0; t < n; ++t) {
            _mm256_storeu_ps(y + size_t(t) * w.rows + r, acc[t][0]);
            _mm256_storeu_ps(y + size_t(t) * w.rows + r + 8, acc[t][1]);
        }
    }
}

// Lets the functions below use AVX-512 although the file is built for AVX2. The helper carries the
// attribute too, because it uses such instructions itself and must match its caller to be inlined.
#define CORVANE_AVX512_VNNI __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vnni")))

CORVANE_AVX512_VNNI inline __m512 bf16x16(const std::byte* p) {
    const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_cvtepu16_epi32(h), 16));
}

// A record's 16 rows in one 512-bit lane each: the codes are unpacked once per block, then every token
// takes 16 dot products with its broadcast activations, in four independent chains.
CORVANE_AVX512_VNNI void q4TileRows512(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y,
                                       int r0, int r1) {
    const int blocks = w.cols / 64;
    const __m512i mask = _mm512_set1_epi8(0x0F);
    TilePrefetch fetch(w, r0, r1);
    for (int r = r0; r < r1; r += WeightTileLayout::kRows) {
        const std::byte* tile = tileRecord(w, r / WeightTileLayout::kRows, 0);
        __m512 acc[kMaxTokens];
        for (int t = 0; t < n; ++t)
            acc[t] = _mm512_setzero_ps();
        for (int b = 0; b < blocks; ++b) {
            fetch.next();
            const std::byte* rec = tile + size_t(b) * kRecord;
            __m512i lo[8], hi[8];
            for (int k = 0; k < 8; ++k) {
                const __m512i c = _mm512_loadu_si512(rec + 64 * k);
                lo[k] = _mm512_and_si512(c, mask);
                hi[k] = _mm512_and_si512(_mm512_srli_epi16(c, 4), mask);
            }
            const __m512 scale = bf16x16(rec + WeightTileLayout::kScaleOffset),
                         bias = bf16x16(rec + WeightTileLayout::kBiasOffset);
            for (int t = 0; t < n; ++t) {
                const int8_t* xe = qx.q.data() + size_t(t) * qx.cols + size_t(b) * 64;
                __m512i s[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                                _mm512_setzero_si512()};
                for (int k = 0; k < 8; ++k) {
                    // dpbusd adds four byte products straight into int32 lanes, so there is no
                    // int16 stage to overflow and the block needs no halves. Steps alternate
                    // between two sums per nibble, so an instruction need not wait for the one
                    // just before it; with integers the grouping does not affect the result.
                    s[k % 2] = _mm512_dpbusd_epi32(s[k % 2], lo[k], _mm512_set1_epi32(load4(xe + 4 * k)));
                    s[2 + k % 2] =
                        _mm512_dpbusd_epi32(s[2 + k % 2], hi[k], _mm512_set1_epi32(load4(xe + 32 + 4 * k)));
                }
                const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(s[0], s[1]), _mm512_add_epi32(s[2], s[3]));
                const size_t i = size_t(t) * blocks + size_t(b);
                const __m512 dot = _mm512_fmadd_ps(_mm512_cvtepi32_ps(sum), _mm512_set1_ps(qx.scale[i]),
                                                   _mm512_set1_ps(8.0f * qx.residual[i]));
                // Nested as in q4TileRows, so that both kernels round alike.
                acc[t] = _mm512_fmadd_ps(bias, _mm512_set1_ps(qx.sum[i]), _mm512_fmadd_ps(scale, dot, acc[t]));
            }
        }
        for (int t = 0; t < n; ++t)
            _mm512_storeu_ps(y + size_t(t) * w.rows + r, acc[t]);
    }
}

} // namespace corvane::lm

#endif
