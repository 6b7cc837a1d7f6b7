// The AVX2 kernels for 4-bit matrices without row groups: rows in vector lanes for a few tokens, token
// tiles for more. Built with -mavx2 -mfma; only reached after a run-time check of the CPU.
#include "lm/KernelsX86.h"

#include <array>
#include <cstring>
#include <utility>

namespace corvane::lm {

#ifdef CORVANE_HAVE_AVX2
using namespace x86;

namespace {

// Scales and biases of rows [r, r + nr) as fp32, one per 64-code block (groups of 128 repeat their value).
struct RowParams {
    std::vector<float> scale, bias; // [nr][blocks]
};

void loadRowParams(const WeightMatrix& w, int r, int nr, RowParams& p) {
    const int blocks = w.cols / 64, perGroup = w.groupSize / 64, groups = w.groups();
    p.scale.resize(size_t(nr) * blocks);
    p.bias.resize(size_t(nr) * blocks);
    if (perGroup == 1 && w.scaleType == DType::BF16) { // the common case: widen 8 bf16 values at a time
        const size_t count = size_t(nr) * blocks, first = size_t(r) * groups;
        for (int which = 0; which < 2; ++which) {
            const std::byte* src = (which ? w.biases : w.scales) + 2 * first;
            float* dst = which ? p.bias.data() : p.scale.data();
            size_t k = 0;
            for (; k + 8 <= count; k += 8)
                _mm256_storeu_ps(dst + k, loadBf16x8(src + 2 * k, 8));
            for (; k < count; ++k)
                dst[k] = scaleAt(src, DType::BF16, k);
        }
        return;
    }
    for (int i = 0; i < nr; ++i)
        for (int b = 0; b < blocks; ++b) {
            const size_t g = size_t(r + i) * groups + size_t(b / perGroup);
            p.scale[size_t(i) * blocks + b] = scaleAt(w.scales, w.scaleType, g);
            p.bias[size_t(i) * blocks + b] = scaleAt(w.biases, w.scaleType, g);
        }
}

// Prefill kernel: NR rows against 8 tokens whose codes are interleaved (QuantizedActivations::tiled), so
// each vector lane is one token and no horizontal sums are needed. Four codes of a row are broadcast
// against four values of 8 tokens; products accumulate in int16 over half a block (8 steps of at most
// 2 * 15 * 128, which stays below 2^15), then widen once, and the block's scales are applied once per
// block in float. `codes` holds unpacked codes (one byte each, split order), `stride` bytes per row.
template <int NR, int NT>
void q4TiledTile(const int8_t* codes, size_t stride, const int8_t* act, size_t actStride,
                 const float* tileParams, size_t tileParamStride, const float* scale, const float* bias,
                 size_t paramStride, int nblocks, float* acc, size_t accStride) {
    const __m256i ones = _mm256_set1_epi16(1);
#pragma clang loop unroll(disable)
    for (int b = 0; b < nblocks; ++b) {
        __m256i s32[NR][NT];
        for (int i = 0; i < NR; ++i)
            for (int k = 0; k < NT; ++k)
                s32[i][k] = _mm256_setzero_si256();
#pragma clang loop unroll(disable)
        for (int half = 0; half < 2; ++half) {
            __m256i s16[NR][NT];
            for (int i = 0; i < NR; ++i)
                for (int k = 0; k < NT; ++k)
                    s16[i][k] = _mm256_setzero_si256();
            const int8_t* a = act + size_t(b * 16 + half * 8) * 32;
            const int8_t* c = codes + size_t(b) * 64 + half * 32;
            for (int j = 0; j < 8; ++j) {
                __m256i av[NT];
                for (int k = 0; k < NT; ++k)
                    av[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k * actStride + 32 * j));
                for (int i = 0; i < NR; ++i) {
                    int32_t four;
                    std::memcpy(&four, c + size_t(i) * stride + 4 * j, 4);
                    const __m256i wv = _mm256_set1_epi32(four);
                    for (int k = 0; k < NT; ++k)
                        s16[i][k] = _mm256_add_epi16(s16[i][k], _mm256_maddubs_epi16(wv, av[k]));
                }
            }
            for (int i = 0; i < NR; ++i)
                for (int k = 0; k < NT; ++k)
                    s32[i][k] = _mm256_add_epi32(s32[i][k], _mm256_madd_epi16(s16[i][k], ones));
        }
        for (int k = 0; k < NT; ++k) {
            const float* p = tileParams + k * tileParamStride + size_t(b) * 24;
            const __m256 d = _mm256_loadu_ps(p), r8 = _mm256_loadu_ps(p + 8), sum = _mm256_loadu_ps(p + 16);
            for (int i = 0; i < NR; ++i) {
                const __m256 dot = _mm256_fmadd_ps(_mm256_cvtepi32_ps(s32[i][k]), d, r8);
                float* out = acc + k * accStride + 8 * i;
                __m256 f = _mm256_loadu_ps(out);
                f = _mm256_fmadd_ps(_mm256_broadcast_ss(scale + size_t(i) * paramStride + b), dot, f);
                f = _mm256_fmadd_ps(_mm256_broadcast_ss(bias + size_t(i) * paramStride + b), sum, f);
                _mm256_storeu_ps(out, f);
            }
        }
    }
}

template <int NR, int NT>
void q4TiledRowRun(const int8_t* codes, size_t stride, int nr, const int8_t* act, size_t actStride,
                   const float* tp, size_t tpStride, const float* sc, const float* bi, size_t paramStride,
                   int nb, float* acc, size_t accStride) {
    int i = 0;
    for (; i + NR <= nr; i += NR)
        q4TiledTile<NR, NT>(codes + size_t(i) * stride, stride, act, actStride, tp, tpStride,
                            sc + size_t(i) * paramStride, bi + size_t(i) * paramStride, paramStride, nb,
                            acc + size_t(i) * 8, accStride);
    for (; i < nr; ++i)
        q4TiledTile<1, NT>(codes + size_t(i) * stride, stride, act, actStride, tp, tpStride,
                           sc + size_t(i) * paramStride, bi + size_t(i) * paramStride, paramStride, nb,
                           acc + size_t(i) * 8, accStride);
}

// Rows [r0, r1) of a 4-bit matrix for n >= 8 tokens. Rows go in blocks of kRows whose codes are unpacked
// once per slice of kBlocks blocks into an L1-resident buffer, then swept by every token block, so the
// unpacking and the weight traffic are shared by all tokens.
void tiledRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    constexpr int kRows = 32, kBlocks = 8, T = QuantizedActivations::kTileTokens;
    constexpr int kTileRows = 4, kTileTokenBlocks = 1;
    const int blocks = w.cols / 64, tokenBlocks = (n + T - 1) / T;
    const size_t stride = size_t(kBlocks) * 64;
    thread_local RowParams params;
    thread_local std::vector<int8_t> codes;
    thread_local std::vector<float> acc; // [tokenBlocks][kRows][8]
    codes.resize(size_t(kRows) * stride);
    acc.resize(size_t(tokenBlocks) * kRows * T);
    const __m256i mask = _mm256_set1_epi8(0x0F);
    for (int rb = r0; rb < r1; rb += kRows) {
        const int nr = std::min(kRows, r1 - rb);
        loadRowParams(w, rb, nr, params);
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int b0 = 0; b0 < blocks; b0 += kBlocks) {
            const int nb = std::min(kBlocks, blocks - b0);
            for (int i = 0; i < nr; ++i) {
                const uint8_t* src =
                    reinterpret_cast<const uint8_t*>(w.codes) + size_t(rb + i) * w.rowBytes + size_t(b0) * 32;
                int8_t* dst = codes.data() + size_t(i) * stride;
                for (int b = 0; b < nb; ++b) {
                    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32 * b));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 64 * b), _mm256_and_si256(c, mask));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 64 * b + 32),
                                        _mm256_and_si256(_mm256_srli_epi16(c, 4), mask));
                }
            }
            const size_t actStride = size_t(T) * w.cols, tpStride = size_t(blocks) * 3 * T,
                         accStride = size_t(kRows) * T;
            for (int tb = 0; tb < tokenBlocks; tb += kTileTokenBlocks) {
                const int8_t* act = qx.tiled.data() + tb * actStride + size_t(b0) * 64 * T;
                const float* tp = qx.tiledParams.data() + tb * tpStride + size_t(b0) * 3 * T;
                float* a = acc.data() + tb * accStride;
                const float* sc = params.scale.data() + b0;
                const float* bi = params.bias.data() + b0;
                if (tb + kTileTokenBlocks <= tokenBlocks)
                    q4TiledRowRun<kTileRows, kTileTokenBlocks>(codes.data(), stride, nr, act, actStride, tp,
                                                               tpStride, sc, bi, size_t(blocks), nb, a,
                                                               accStride);
                else
                    for (int k = tb; k < tokenBlocks; ++k)
                        q4TiledRowRun<kTileRows, 1>(codes.data(), stride, nr, act + (k - tb) * actStride,
                                                    actStride, tp + (k - tb) * tpStride, tpStride, sc, bi,
                                                    size_t(blocks), nb, a + (k - tb) * accStride, accStride);
            }
        }
        for (int tb = 0; tb < tokenBlocks; ++tb)
            for (int i = 0; i < nr; ++i) {
                const float* out = acc.data() + (size_t(tb) * kRows + i) * T;
                for (int t = 0; t < T && tb * T + t < n; ++t)
                    y[size_t(tb * T + t) * w.rows + rb + i] = out[t];
            }
    }
}

// Scales and biases of 8 rows from r (rows past r1 repeat the last one), transposed to [blocks][8] so
// that a block's values for the 8 rows are one vector.
void loadRowParamsT(const WeightMatrix& w, int r, int r1, std::vector<float>& scaleT,
                    std::vector<float>& biasT) {
    const int blocks = w.cols / 64, groups = w.groups();
    scaleT.resize(size_t(blocks) * 8);
    biasT.resize(size_t(blocks) * 8);
    if (w.groupSize == 64 && w.scaleType == DType::BF16) {
        for (int which = 0; which < 2; ++which) {
            const std::byte* base = which ? w.biases : w.scales;
            float* dst = (which ? biasT : scaleT).data();
            const std::byte* rows[8];
            for (int i = 0; i < 8; ++i)
                rows[i] = base + 2 * size_t(std::min(r + i, r1 - 1)) * groups;
            int b = 0;
            for (; b + 8 <= blocks; b += 8) { // an 8 x 8 transpose of bf16 values, then widen
                __m128i v[8];
                for (int i = 0; i < 8; ++i)
                    v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i] + 2 * b));
                __m128i a[8], c[8];
                for (int i = 0; i < 4; ++i) {
                    a[2 * i] = _mm_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
                    a[2 * i + 1] = _mm_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
                }
                for (int i = 0; i < 2; ++i) {
                    c[4 * i] = _mm_unpacklo_epi32(a[4 * i], a[4 * i + 2]);
                    c[4 * i + 1] = _mm_unpackhi_epi32(a[4 * i], a[4 * i + 2]);
                    c[4 * i + 2] = _mm_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
                    c[4 * i + 3] = _mm_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
                }
                for (int k = 0; k < 4; ++k) {
                    const __m128i lo = _mm_unpacklo_epi64(c[k], c[4 + k]),
                                  hi = _mm_unpackhi_epi64(c[k], c[4 + k]);
                    _mm256_storeu_ps(dst + size_t(b + 2 * k) * 8, widenBf16x8(lo));
                    _mm256_storeu_ps(dst + size_t(b + 2 * k + 1) * 8, widenBf16x8(hi));
                }
            }
            for (; b < blocks; ++b)
                for (int i = 0; i < 8; ++i)
                    dst[size_t(b) * 8 + i] = scaleAt(rows[i], DType::BF16, size_t(b));
        }
        return;
    }
    const int perGroup = w.groupSize / 64;
    for (int i = 0; i < 8; ++i) {
        const size_t row = size_t(std::min(r + i, r1 - 1)) * groups;
        for (int b = 0; b < blocks; ++b) {
            scaleT[size_t(b) * 8 + i] = scaleAt(w.scales, w.scaleType, row + size_t(b / perGroup));
            biasT[size_t(b) * 8 + i] = scaleAt(w.biases, w.scaleType, row + size_t(b / perGroup));
        }
    }
}

} // namespace

namespace x86 {

void q4TiledRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    tiledRows(w, qx, n, y, r0, r1);
}

// Rows [r0, r1) of a 4-bit matrix for n < 8 tokens, 8 rows at a time with one row per vector lane. Per
// block each row's products are summed horizontally (in int16 while they fit, 30720 at most), then the
// block is folded in float exactly as q4TiledTile folds it, lane by lane, so that a few tokens give the
// same results as a tile of them.
void q4LaneRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    const int blocks = w.cols / 64;
    const __m256i mask = _mm256_set1_epi8(0x0F), ones = _mm256_set1_epi16(1);
    thread_local std::vector<float> scaleT, biasT;
    CodePrefetch fetch(w, 8, r0, r1);
    for (int r = r0; r < r1; r += 8) {
        loadRowParamsT(w, r, r1, scaleT, biasT);
        const uint8_t* rows[8];
        for (int i = 0; i < 8; ++i)
            rows[i] =
                reinterpret_cast<const uint8_t*>(w.codes) + size_t(std::min(r + i, r1 - 1)) * w.rowBytes;
        for (int t = 0; t < n; ++t) {
            const int8_t* xq = qx.q.data() + size_t(t) * qx.cols;
            const float* xd = qx.scale.data() + size_t(t) * blocks;
            const float* xr = qx.residual.data() + size_t(t) * blocks;
            const float* xs = qx.sum.data() + size_t(t) * blocks;
            __m256 acc = _mm256_setzero_ps();
            for (int b = 0; b < blocks; ++b) {
                if (t == 0 && b % 2 == 0) // a row's line holds two blocks
                    fetch.next();
                const __m256i xe = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xq + size_t(b) * 64));
                const __m256i xo =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xq + size_t(b) * 64 + 32));
                __m256i p[8];
                for (int i = 0; i < 8; ++i) {
                    const __m256i c =
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[i] + size_t(b) * 32));
                    p[i] = _mm256_add_epi16(
                        _mm256_maddubs_epi16(_mm256_and_si256(c, mask), xe),
                        _mm256_maddubs_epi16(_mm256_and_si256(_mm256_srli_epi16(c, 4), mask), xo));
                }
                const __m256i q0 =
                    _mm256_hadd_epi16(_mm256_hadd_epi16(p[0], p[1]), _mm256_hadd_epi16(p[2], p[3]));
                const __m256i q1 =
                    _mm256_hadd_epi16(_mm256_hadd_epi16(p[4], p[5]), _mm256_hadd_epi16(p[6], p[7]));
                const __m256i m0 = _mm256_madd_epi16(q0, ones), m1 = _mm256_madd_epi16(q1, ones);
                const __m256i v = _mm256_add_epi32(_mm256_permute2x128_si256(m0, m1, 0x20),
                                                   _mm256_permute2x128_si256(m0, m1, 0x31));
                const __m256 dot = _mm256_fmadd_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(xd[b]),
                                                   _mm256_set1_ps(8.0f * xr[b]));
                acc = _mm256_fmadd_ps(_mm256_loadu_ps(scaleT.data() + size_t(b) * 8), dot, acc);
                acc = _mm256_fmadd_ps(_mm256_loadu_ps(biasT.data() + size_t(b) * 8), _mm256_set1_ps(xs[b]),
                                      acc);
            }
            alignas(32) float out[8];
            _mm256_store_ps(out, acc);
            for (int i = 0; i < 8 && r + i < r1; ++i)
                y[size_t(t) * w.rows + r + i] = out[i];
        }
    }
}

} // namespace x86

#endif

} // namespace corvane::lm
