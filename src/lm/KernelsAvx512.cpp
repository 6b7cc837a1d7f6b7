// The 512-bit VNNI decode kernels; the rest of the table is the AVX2 one.
#include "lm/KernelsX86.h"

#include <algorithm>
#include <vector>

namespace corvane::lm {

#ifdef CORVANE_HAVE_AVX2
using namespace x86;

namespace {

// Each function carries its own target: the file is built for x86-64-v3, as the AVX2 one is.
#define CORVANE_AVX512_VNNI __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vnni")))

// Sums the 16 int32 lanes of each of 16 rows per half: a[i] holds row i's partial sums of two blocks
// (lanes 0-7 the first, 8-15 the second); returns the first block's 16 row sums in `first` and the second's
// in `second`, row i in lane i.
CORVANE_AVX512_VNNI inline void sumRows16(const __m512i* a, __m512i& first, __m512i& second) {
    __m512i u[8], v[4];
    for (int j = 0; j < 8; ++j) // per 128-bit lane: rows 2j, 2j+1, 2j, 2j+1
        u[j] = _mm512_add_epi32(_mm512_unpacklo_epi32(a[2 * j], a[2 * j + 1]),
                                _mm512_unpackhi_epi32(a[2 * j], a[2 * j + 1]));
    for (int m = 0; m < 4; ++m) // per 128-bit lane: rows 4m .. 4m+3
        v[m] = _mm512_add_epi32(_mm512_unpacklo_epi64(u[2 * m], u[2 * m + 1]),
                                _mm512_unpackhi_epi64(u[2 * m], u[2 * m + 1]));
    // 128-bit lanes 0 and 1 belong to the first block, 2 and 3 to the second.
    const __m512i w01 = _mm512_add_epi32(_mm512_shuffle_i32x4(v[0], v[1], _MM_SHUFFLE(2, 0, 2, 0)),
                                         _mm512_shuffle_i32x4(v[0], v[1], _MM_SHUFFLE(3, 1, 3, 1)));
    const __m512i w23 = _mm512_add_epi32(_mm512_shuffle_i32x4(v[2], v[3], _MM_SHUFFLE(2, 0, 2, 0)),
                                         _mm512_shuffle_i32x4(v[2], v[3], _MM_SHUFFLE(3, 1, 3, 1)));
    first = _mm512_shuffle_i32x4(w01, w23, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm512_shuffle_i32x4(w01, w23, _MM_SHUFFLE(3, 1, 3, 1));
}

// 32 bytes at p and, when `pair`, the 32 bytes one block (64 bytes) further, else zeros.
CORVANE_AVX512_VNNI inline __m512i blockPair(const int8_t* p, bool pair) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi =
        pair ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64)) : _mm256_setzero_si256();
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// 16 bf16 values as fp32.
CORVANE_AVX512_VNNI inline __m512 widenBf16x16(__m256i v) {
    return _mm512_castsi512_ps(_mm512_slli_epi32(_mm512_cvtepu16_epi32(v), 16));
}

CORVANE_AVX512_VNNI inline void storeBf16x16(float* dst, __m256i v) {
    _mm512_storeu_ps(dst, widenBf16x16(v));
}

// Scales and biases of the 16 rows from r, blocks [first, first + count), as fp32 transposed to
// [count][16] so that a block's values for the 16 rows are one vector. BF16 groups of 64 go 16 blocks at a
// time through a 16 x 16 transpose.
CORVANE_AVX512_VNNI void loadRowParamsT16(const WeightMatrix& w, int r, int first, int count,
                                          std::vector<float>& scaleT, std::vector<float>& biasT) {
    const int groups = w.groups();
    scaleT.resize(size_t(count) * 16);
    biasT.resize(size_t(count) * 16);
    if (w.groupSize != 64 || w.scaleType != DType::BF16) {
        const int perGroup = w.groupSize / 64;
        for (int i = 0; i < 16; ++i)
            for (int b = 0; b < count; ++b) {
                const size_t g = size_t(r + i) * groups + size_t((first + b) / perGroup);
                scaleT[size_t(b) * 16 + i] = scaleAt(w.scales, w.scaleType, g);
                biasT[size_t(b) * 16 + i] = scaleAt(w.biases, w.scaleType, g);
            }
        return;
    }
    for (int which = 0; which < 2; ++which) {
        const std::byte* base = (which ? w.biases : w.scales) + 2 * (size_t(r) * groups + first);
        float* dst = (which ? biasT : scaleT).data();
        for (int b0 = 0; b0 < count; b0 += 16) {
            const int nb = std::min(16, count - b0);
            const __mmask16 valid = __mmask16((1u << nb) - 1);
            __m256i v[16];
            for (int i = 0; i < 16; ++i)
                v[i] = _mm256_maskz_loadu_epi16(valid, base + 2 * (size_t(i) * groups + b0));
            // Within each 128-bit lane (blocks 0-7, then 8-15): pairs of rows, then fours, then eights.
            __m256i a[16], c[16];
            for (int k = 0; k < 8; ++k) {
                a[2 * k] = _mm256_unpacklo_epi16(v[2 * k], v[2 * k + 1]);
                a[2 * k + 1] = _mm256_unpackhi_epi16(v[2 * k], v[2 * k + 1]);
            }
            for (int q = 0; q < 4; ++q) { // rows 4q .. 4q+3; c[4q + k] holds blocks 2k and 2k+1
                c[4 * q] = _mm256_unpacklo_epi32(a[4 * q], a[4 * q + 2]);
                c[4 * q + 1] = _mm256_unpackhi_epi32(a[4 * q], a[4 * q + 2]);
                c[4 * q + 2] = _mm256_unpacklo_epi32(a[4 * q + 1], a[4 * q + 3]);
                c[4 * q + 3] = _mm256_unpackhi_epi32(a[4 * q + 1], a[4 * q + 3]);
            }
            for (int half = 0; half < 2; ++half) { // rows 8 half .. +7; a[8 half + e] holds block e of them
                const __m256i* lo = c + 8 * half;
                const __m256i* hi = c + 8 * half + 4;
                for (int k = 0; k < 4; ++k) {
                    a[8 * half + 2 * k] = _mm256_unpacklo_epi64(lo[k], hi[k]);
                    a[8 * half + 2 * k + 1] = _mm256_unpackhi_epi64(lo[k], hi[k]);
                }
            }
            for (int e = 0; e < 8; ++e) {
                if (e < nb)
                    storeBf16x16(dst + size_t(b0 + e) * 16, _mm256_permute2x128_si256(a[e], a[8 + e], 0x20));
                if (e + 8 < nb)
                    storeBf16x16(dst + size_t(b0 + e + 8) * 16,
                                 _mm256_permute2x128_si256(a[e], a[8 + e], 0x31));
            }
        }
    }
}

// q4LaneRows with 512-bit VNNI: 16 rows and two blocks per step, products summed straight into int32. The
// integer sums are exact in both kernels and every row is folded by the same float operations in the same
// order, so the results are bit for bit those of q4LaneRows, with about half the instructions. Long rows go
// in slices of kSliceBlocks blocks, whose transposed scales stay small in L1 next to the codes.
CORVANE_AVX512_VNNI void q4LaneRows512(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y,
                                       int r0, int r1) {
    constexpr int kSliceBlocks = 32, kMaxTokens = QuantizedActivations::kTileTokens;
    const int blocks = w.cols / 64;
    if (n > kMaxTokens) {
        q4LaneRows(w, qx, n, y, r0, r1);
        return;
    }
    const __m512i mask = _mm512_set1_epi8(0x0F);
    thread_local std::vector<float> scaleT, biasT;
    const int whole = r0 + (r1 - r0) / 16 * 16; // the rest goes to q4LaneRows
    CodePrefetch fetch(w, 16, r0, whole);
    int r = r0;
    for (; r < whole; r += 16) {
        const uint8_t* rows[16];
        for (int i = 0; i < 16; ++i)
            rows[i] = reinterpret_cast<const uint8_t*>(w.codes) + size_t(r + i) * w.rowBytes;
        __m512 accs[kMaxTokens];
        for (int t = 0; t < n; ++t)
            accs[t] = _mm512_setzero_ps();
        for (int first = 0; first < blocks; first += kSliceBlocks) {
            const int last = std::min(blocks, first + kSliceBlocks);
            loadRowParamsT16(w, r, first, last - first, scaleT, biasT);
            for (int t = 0; t < n; ++t) {
                const int8_t* xq = qx.q.data() + size_t(t) * qx.cols;
                const float* xd = qx.scale.data() + size_t(t) * blocks;
                const float* xr = qx.residual.data() + size_t(t) * blocks;
                const float* xs = qx.sum.data() + size_t(t) * blocks;
                __m512 acc = accs[t];
                for (int b = first; b < last; b += 2) {
                    const bool pair = b + 1 < last;
                    if (t == 0)
                        fetch.next();
                    const __m512i xe = blockPair(xq + size_t(b) * 64, pair),
                                  xo = blockPair(xq + size_t(b) * 64 + 32, pair);
                    __m512i a[16];
                    for (int i = 0; i < 16; ++i) {
                        const uint8_t* src = rows[i] + size_t(b) * 32;
                        const __m512i c = pair ? _mm512_loadu_si512(src)
                                               : _mm512_zextsi256_si512(_mm256_loadu_si256(
                                                     reinterpret_cast<const __m256i*>(src)));
                        a[i] = _mm512_dpbusd_epi32(
                            _mm512_dpbusd_epi32(_mm512_setzero_si512(), _mm512_and_si512(c, mask), xe),
                            _mm512_and_si512(_mm512_srli_epi16(c, 4), mask), xo);
                    }
                    __m512i sums[2];
                    sumRows16(a, sums[0], sums[1]);
                    for (int k = 0; k < (pair ? 2 : 1); ++k) {
                        const int bb = b + k;
                        const __m512 dot =
                            _mm512_fmadd_ps(_mm512_cvtepi32_ps(sums[k]), _mm512_set1_ps(xd[bb]),
                                            _mm512_set1_ps(8.0f * xr[bb]));
                        const __m512 scale = _mm512_loadu_ps(scaleT.data() + size_t(bb - first) * 16);
                        const __m512 bias = _mm512_loadu_ps(biasT.data() + size_t(bb - first) * 16);
                        acc = _mm512_fmadd_ps(scale, dot, acc);
                        acc = _mm512_fmadd_ps(bias, _mm512_set1_ps(xs[bb]), acc);
                    }
                }
                accs[t] = acc;
            }
        }
        for (int t = 0; t < n; ++t)
            _mm512_storeu_ps(y + size_t(t) * w.rows + r, accs[t]);
    }
    if (r < r1)
        q4LaneRows(w, qx, n, y, r, r1);
}

void avx512MatmulRows(const WeightMatrix& w, const float* x, const QuantizedActivations* qx, int n, float* y,
                      int r0, int r1) {
    // Matrices of group 64 with bf16 scales, in row groups or not, go to the AVX2 kernels.
    if (qx && w.bits == 4 && (w.groupSize != 64 || w.scaleType != DType::BF16) && qx->tiled.empty())
        q4LaneRows512(w, *qx, n, y, r0, r1);
    else
        avxMatmulRows(w, x, qx, n, y, r0, r1);
}

} // namespace

const KernelTable* avx512Kernels() {
    __builtin_cpu_init();
    if (avx2Kernels() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vnni")) {
        static const KernelTable table = [] {
            KernelTable t = *avx2Kernels();
            t.name = "avx512";
            t.matmulRows = avx512MatmulRows;
            return t;
        }();
        return &table;
    }
    return nullptr;
}
#else
const KernelTable* avx512Kernels() {
    return nullptr;
}
#endif

} // namespace corvane::lm
