// Built with -mavx2 -mfma; only reached after a run-time check of the CPU.
#include "lm/KernelsX86.h"

#include <cmath>
#include <cstring>

namespace corvane::lm {

#ifdef CORVANE_HAVE_AVX2
using namespace x86;

namespace {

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

// q4TiledTile for one row in the one-token kernel's order (foldRows), lane by lane: eight accumulators per
// token, one for each group of eight values of a block, which take the centring and bias terms of the
// slice's eight blocks first (an accumulator a block past the row's end takes zeros), then every block's
// sums of their group times the block's factor. `acc` holds the eight accumulators ([8][8 tokens]) from
// slice to slice; the slice is 8 blocks from a multiple of 8, as foldRows' chunks are.
void q4TiledStreamTile(const int8_t* codes, const int8_t* act, const float* tileParams, const float* scale,
                       const float* bias, int nblocks, float* acc) {
    const __m256i ones = _mm256_set1_epi16(1);
    __m256 a[8];
    for (int j = 0; j < 8; ++j) {
        a[j] = _mm256_loadu_ps(acc + 8 * j);
        if (j < nblocks) {
            const float* p = tileParams + size_t(j) * 24;
            a[j] = _mm256_fmadd_ps(_mm256_broadcast_ss(bias + j), _mm256_loadu_ps(p + 16),
                                   _mm256_fmadd_ps(_mm256_broadcast_ss(scale + j), _mm256_loadu_ps(p + 8), a[j]));
        } else {
            a[j] = _mm256_add_ps(a[j], _mm256_setzero_ps());
        }
    }
#pragma clang loop unroll(disable)
    for (int k = 0; k < nblocks; ++k) {
        const __m256 f = _mm256_mul_ps(_mm256_broadcast_ss(scale + k), _mm256_loadu_ps(tileParams + size_t(k) * 24));
        const int8_t* ak = act + size_t(k) * 16 * 32;
        const int8_t* ck = codes + size_t(k) * 64;
        for (int j = 0; j < 8; ++j) {
            int32_t lo, hi;
            std::memcpy(&lo, ck + 4 * j, 4);
            std::memcpy(&hi, ck + 32 + 4 * j, 4);
            const __m256i s16 = _mm256_add_epi16(
                _mm256_maddubs_epi16(_mm256_set1_epi32(lo), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ak + 32 * j))),
                _mm256_maddubs_epi16(_mm256_set1_epi32(hi),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ak + 256 + 32 * j))));
            a[j] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_madd_epi16(s16, ones)), f, a[j]);
        }
    }
    for (int j = 0; j < 8; ++j)
        _mm256_storeu_ps(acc + 8 * j, a[j]);
}

// Rows [r0, r1) of a 4-bit matrix for n >= 8 tokens. Rows go in blocks of kRows whose codes are unpacked
// once per slice of kBlocks blocks into an L1-resident buffer, then swept by every token block, so the
// unpacking and the weight traffic are shared by all tokens.
void q4TiledRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    constexpr int kRows = 32, kBlocks = 8, T = QuantizedActivations::kTileTokens;
    constexpr int kTileRows = 4, kTileTokenBlocks = 1;
    const int blocks = w.cols / 64, tokenBlocks = (n + T - 1) / T;
    const size_t stride = size_t(kBlocks) * 64;
    // Matrices the one-token kernel takes fold in its order, with eight accumulators per row and token.
    const bool stream = foldsAsStream(w);
    const int lanes = stream ? 8 : 1;
    thread_local RowParams params;
    thread_local std::vector<int8_t> codes;
    thread_local std::vector<float> acc; // [tokenBlocks][kRows][lanes][8]
    codes.resize(size_t(kRows) * stride);
    acc.resize(size_t(tokenBlocks) * kRows * lanes * T);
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
                         accStride = size_t(kRows) * lanes * T;
            for (int tb = 0; tb < tokenBlocks; tb += kTileTokenBlocks) {
                const int8_t* act = qx.tiled.data() + tb * actStride + size_t(b0) * 64 * T;
                const float* tp = qx.tiledParams.data() + tb * tpStride + size_t(b0) * 3 * T;
                float* a = acc.data() + tb * accStride;
                const float* sc = params.scale.data() + b0;
                const float* bi = params.bias.data() + b0;
                if (stream)
                    for (int i = 0; i < nr; ++i)
                        q4TiledStreamTile(codes.data() + size_t(i) * stride, act, tp, sc + size_t(i) * blocks,
                                          bi + size_t(i) * blocks, nb, a + size_t(i) * 64);
                else if (tb + kTileTokenBlocks <= tokenBlocks)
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
                const float* l = acc.data() + (size_t(tb) * kRows + i) * lanes * T;
                alignas(32) float out[T];
                if (stream) { // foldRows' horizontal sum, lane by lane
                    const __m256 v =
                        _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(l), _mm256_loadu_ps(l + 32)),
                                                    _mm256_add_ps(_mm256_loadu_ps(l + 16), _mm256_loadu_ps(l + 48))),
                                      _mm256_add_ps(_mm256_add_ps(_mm256_loadu_ps(l + 8), _mm256_loadu_ps(l + 40)),
                                                    _mm256_add_ps(_mm256_loadu_ps(l + 24), _mm256_loadu_ps(l + 56))));
                    _mm256_store_ps(out, v);
                } else {
                    std::copy_n(l, T, out);
                }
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

// Rows [r0, r1) of a 4-bit matrix for n < 8 tokens that q4RowStream does not take, 8 rows at a time with
// one row per vector lane. Per block each row's products are summed horizontally (in int16 while they fit,
// 30720 at most), then the block is folded in float exactly as q4TiledTile folds it, lane by lane, so that
// a few tokens give the same results as a tile of them.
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

namespace {

inline __m256 loadFloats8(const float* p, int count) {
    if (count == 8)
        return _mm256_loadu_ps(p);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_maskload_ps(p, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes));
}

// Blocks [b0, b0 + count) of R rows against one token: a row's products of a block sum into eight int32
// lanes, converted and scaled by the block's factor f (its scale times the activation scale) into the row's
// float accumulator. `fetch` is told of every line (two blocks). Count is the block count when fixed.
template <int R, int Count, typename Fetch>
inline void foldBlocks(const uint8_t* const* rows, const int8_t* xq, const float (*f)[8], int b0, int count,
                       Fetch& fetch, __m256* acc) {
    const __m256i mask = _mm256_set1_epi8(0x0F), ones = _mm256_set1_epi16(1);
    const int blocks = Count ? Count : count;
    for (int k = 0; k < blocks; ++k) {
        if (k % 2 == 0)
            fetch.next();
        const int b = b0 + k;
        const __m256i xe = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xq + size_t(b) * 64));
        const __m256i xo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xq + size_t(b) * 64 + 32));
        for (int i = 0; i < R; ++i) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[i] + size_t(b) * 32));
            const __m256i p =
                _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_and_si256(c, mask), xe),
                                 _mm256_maddubs_epi16(_mm256_and_si256(_mm256_srli_epi16(c, 4), mask), xo));
            acc[i] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_madd_epi16(p, ones)),
                                     _mm256_broadcast_ss(&f[i][k]), acc[i]);
        }
    }
}

// Where each of R rows' codes, bf16 scales and bf16 biases start.
template <int R>
inline void pointRows(const WeightMatrix& w, const int* rowIndex, const uint8_t** rows, const std::byte** sc,
                      const std::byte** bi) {
    const int groups = w.groups();
    for (int i = 0; i < R; ++i) {
        rows[i] = reinterpret_cast<const uint8_t*>(w.codes) + size_t(rowIndex[i]) * w.rowBytes;
        sc[i] = w.scales + 2 * size_t(rowIndex[i]) * groups;
        bi[i] = w.biases + 2 * size_t(rowIndex[i]) * groups;
    }
}

// R rows of a 4-bit matrix of group 64 with bf16 scales against one token, side by side, each read from
// start to end. Per chunk of 8 blocks the rows' factors are widened once and their centring and bias terms
// join the accumulators as one vector: no transposition, and one horizontal sum a row.
template <int R, typename Fetch>
void foldRows(const WeightMatrix& w, const int* rowIndex, const QuantizedActivations& qx, Fetch& fetch,
              float* y, int count) {
    const int blocks = w.cols / 64;
    const uint8_t* rows[R];
    const std::byte* sc[R];
    const std::byte* bi[R];
    pointRows<R>(w, rowIndex, rows, sc, bi);
    __m256 acc[R];
    for (int i = 0; i < R; ++i)
        acc[i] = _mm256_setzero_ps();
    for (int b0 = 0; b0 < blocks; b0 += 8) {
        const int nb = std::min(8, blocks - b0);
        const __m256 d = loadFloats8(qx.scale.data() + b0, nb), s = loadFloats8(qx.sum.data() + b0, nb),
                     e = _mm256_mul_ps(_mm256_set1_ps(8.0f), loadFloats8(qx.residual.data() + b0, nb));
        alignas(32) float f[R][8];
        for (int i = 0; i < R; ++i) {
            const __m256 scale = loadBf16x8(sc[i] + 2 * b0, nb), bias = loadBf16x8(bi[i] + 2 * b0, nb);
            _mm256_store_ps(f[i], _mm256_mul_ps(scale, d));
            acc[i] = _mm256_fmadd_ps(bias, s, _mm256_fmadd_ps(scale, e, acc[i]));
        }
        if (nb == 8)
            foldBlocks<R, 8>(rows, qx.q.data(), f, b0, nb, fetch, acc);
        else
            foldBlocks<R, 0>(rows, qx.q.data(), f, b0, nb, fetch, acc);
    }
    for (int i = 0; i < count; ++i)
        y[rowIndex[i]] = hsum(acc[i]);
}

// Rows [r0, r1) in groups of four neighbours (a partial last group repeats its last row): the few rows a
// task has past its runs.
void q4RowGroups(const WeightMatrix& w, const QuantizedActivations& qx, float* y, int r0, int r1) {
    forNeighbourGroups<4>(w, r0, r1, [&](const int* rows, int count, CodePrefetch& fetch) {
        foldRows<4>(w, rows, qx, fetch, y, count);
    });
}

// Fetches each of q4RowStream's runs 1 KB ahead, one line of each per step, as lines that need not stay
// in L2. The hardware prefetchers follow four sequential streams but not always in time; two levels of
// software prefetch, as the 512-bit kernel has, take issue slots from the arithmetic instead (two threads
// read a sixth slower with them, and 1-7 % slower with none at all).
template <int Streams> class NearFetch {
public:
    static constexpr size_t kAheadBytes = 1024;

    NearFetch(const WeightMatrix& w, int first, int span)
        : length_(size_t(span) * w.rowBytes),
          base_(reinterpret_cast<const char*>(w.codes) + size_t(first) * w.rowBytes) {
        for (size_t at = 0; at < kAheadBytes; at += 64)
            lines(at);
    }
    // One line further in every run.
    void next() {
        at_ += 64;
        lines(at_ + kAheadBytes);
    }

private:
    void lines(size_t at) const {
        if (at >= length_)
            return;
        for (int i = 0; i < Streams; ++i)
            _mm_prefetch(base_ + at + size_t(i) * length_, _MM_HINT_NTA);
    }

    const size_t length_;
    const char* const base_;
    size_t at_ = 0;
};

// Rows [r0, r1) for one token, cut into four runs read side by side, each from its first row to its last:
// four sequential streams per thread, and about nine instructions per 32 bytes of codes where the 8-row
// lane kernel spends twelve, most of them on horizontal sums. The rows that do not fill the runs evenly go
// in groups.
void q4RowStream(const WeightMatrix& w, const QuantizedActivations& qx, float* y, int r0, int r1) {
    constexpr int R = 4;
    const int span = (r1 - r0) / R;
    NearFetch<R> fetch(w, r0, span);
    for (int j = 0; j < span; ++j) {
        int rows[R];
        runRows<R>(r0, span, j, rows);
        foldRows<R>(w, rows, qx, fetch, y, R);
    }
    if (r0 + R * span < r1)
        q4RowGroups(w, qx, y, r0 + R * span, r1);
}

// Rows [r0, r1) for 2 to kBatchTokens tokens, in groups of four neighbours: foldRows for every token, with
// each block's codes read and unpacked once for all of them. Per token every lane takes the same operations
// in the same order as in foldRows, so a position's results do not depend on how many tokens share the
// pass: a decode step, a verified batch of drafts and a prefill agree bit for bit.
void q4BatchRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    constexpr int R = 4;
    const int blocks = w.cols / 64, cols = qx.cols;
    const __m256i mask = _mm256_set1_epi8(0x0F), ones = _mm256_set1_epi16(1);
    alignas(32) int8_t unpacked[8][R][64]; // a chunk's codes, low nibbles then high ones
    alignas(32) float acc[kBatchTokens][R][8];
    alignas(32) float f[kBatchTokens][R][8];
    forNeighbourGroups<R>(w, r0, r1, [&](const int* rowIndex, int count, CodePrefetch& fetch) {
        const uint8_t* rows[R];
        const std::byte* sc[R];
        const std::byte* bi[R];
        pointRows<R>(w, rowIndex, rows, sc, bi);
        for (int t = 0; t < n; ++t)
            for (int i = 0; i < R; ++i)
                _mm256_store_ps(acc[t][i], _mm256_setzero_ps());
        for (int b0 = 0; b0 < blocks; b0 += 8) {
            const int nb = std::min(8, blocks - b0);
            __m256 scale[R], bias[R];
            for (int i = 0; i < R; ++i) {
                scale[i] = loadBf16x8(sc[i] + 2 * b0, nb);
                bias[i] = loadBf16x8(bi[i] + 2 * b0, nb);
            }
            for (int t = 0; t < n; ++t) {
                const size_t at = size_t(t) * blocks + b0;
                const __m256 d = loadFloats8(qx.scale.data() + at, nb), s = loadFloats8(qx.sum.data() + at, nb),
                             e = _mm256_mul_ps(_mm256_set1_ps(8.0f), loadFloats8(qx.residual.data() + at, nb));
                for (int i = 0; i < R; ++i) {
                    _mm256_store_ps(f[t][i], _mm256_mul_ps(scale[i], d));
                    _mm256_store_ps(acc[t][i], _mm256_fmadd_ps(bias[i], s,
                                                               _mm256_fmadd_ps(scale[i], e, _mm256_load_ps(acc[t][i]))));
                }
            }
            for (int k = 0; k < nb; ++k) {
                if (k % 2 == 0)
                    fetch.next();
                for (int i = 0; i < R; ++i) {
                    const __m256i c =
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[i] + size_t(b0 + k) * 32));
                    _mm256_store_si256(reinterpret_cast<__m256i*>(unpacked[k][i]), _mm256_and_si256(c, mask));
                    _mm256_store_si256(reinterpret_cast<__m256i*>(unpacked[k][i] + 32),
                                       _mm256_and_si256(_mm256_srli_epi16(c, 4), mask));
                }
            }
            for (int t = 0; t < n; ++t) {
                __m256 a[R];
                for (int i = 0; i < R; ++i)
                    a[i] = _mm256_load_ps(acc[t][i]);
                const int8_t* xq = qx.q.data() + size_t(t) * cols + size_t(b0) * 64;
                for (int k = 0; k < nb; ++k) {
                    const __m256i xe = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xq + size_t(k) * 64));
                    const __m256i xo =
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xq + size_t(k) * 64 + 32));
                    for (int i = 0; i < R; ++i) {
                        const __m256i p = _mm256_add_epi16(
                            _mm256_maddubs_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(unpacked[k][i])), xe),
                            _mm256_maddubs_epi16(
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(unpacked[k][i] + 32)), xo));
                        a[i] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_madd_epi16(p, ones)),
                                               _mm256_broadcast_ss(&f[t][i][k]), a[i]);
                    }
                }
                for (int i = 0; i < R; ++i)
                    _mm256_store_ps(acc[t][i], a[i]);
            }
        }
        for (int t = 0; t < n; ++t)
            for (int i = 0; i < count; ++i)
                y[size_t(t) * w.rows + rowIndex[i]] = hsum(_mm256_load_ps(acc[t][i]));
    });
}

void q4Rows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    if (streamsRows(w, n))
        q4RowStream(w, qx, y, r0, r1);
    else if (batchesRows(w, n))
        q4BatchRows(w, qx, n, y, r0, r1);
    else if (!qx.tiled.empty())
        q4TiledRows(w, qx, n, y, r0, r1);
    else
        q4LaneRows(w, qx, n, y, r0, r1);
}

void q8Rows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    const int blocks = w.cols / 64;
    const int perGroup = w.groupSize / 64;
    const int groups = w.groups();
    for (int t = 0; t < n; ++t) {
        for (int r = r0; r < r1; ++r) {
            const uint8_t* row = reinterpret_cast<const uint8_t*>(w.codes) + size_t(r) * w.rowBytes;
            __m256 acc = _mm256_setzero_ps();
            float biasAcc = 0.0f;
            for (int b = 0; b < blocks; ++b) {
                const int g = b / perGroup;
                const int8_t* xq = qx.q.data() + size_t(t) * qx.cols + size_t(b) * 64;
                __m256i sum = _mm256_setzero_si256();
                for (int k = 0; k < 64; k += 16) {
                    __m256i c = _mm256_cvtepu8_epi16(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(b) * 64 + k)));
                    __m256i xv =
                        _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xq + k)));
                    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(c, xv));
                }
                const float d = qx.scale[size_t(t) * blocks + b];
                const float s = scaleAt(w.scales, w.scaleType, size_t(r) * groups + g);
                acc = _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(s * d), acc);
                biasAcc +=
                    scaleAt(w.biases, w.scaleType, size_t(r) * groups + g) * qx.sum[size_t(t) * blocks + b] +
                    s * 128.0f * qx.residual[size_t(t) * blocks + b];
            }
            y[size_t(t) * w.rows + r] = hsum(acc) + biasAcc;
        }
    }
}

float avxDot(const float* a, const float* b, int n) {
    __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        acc0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), acc0);
        acc1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), acc1);
    }
    float s = hsum(_mm256_add_ps(acc0, acc1));
    for (; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

void denseRows(const WeightMatrix& w, const float* x, int n, float* y, int r0, int r1) {
    thread_local std::vector<float> row;
    row.resize(size_t(w.cols));
    for (int r = r0; r < r1; ++r) {
        w.dequantRow(r, row.data());
        for (int t = 0; t < n; ++t)
            y[size_t(t) * w.rows + r] = avxDot(row.data(), x + size_t(t) * w.cols, w.cols);
    }
}

bool avxWantsQuantized(const WeightMatrix& w) {
    return w.quantized && (w.bits == 4 || w.bits == 8) && w.groupSize % 64 == 0 && w.cols % 64 == 0;
}

} // namespace

void x86::avxMatmulRows(const WeightMatrix& w, const float* x, const QuantizedActivations* qx, int n,
                        float* y, int r0, int r1) {
    if (qx && w.bits == 4)
        q4Rows(w, *qx, n, y, r0, r1);
    else if (qx && w.bits == 8)
        q8Rows(w, *qx, n, y, r0, r1);
    else
        denseRows(w, x, n, y, r0, r1);
}

namespace {

void avxDot4(const float* q, const float* const* b, int n, float* out) {
    __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 qv = _mm256_loadu_ps(q + i);
        for (int j = 0; j < 4; ++j)
            acc[j] = _mm256_fmadd_ps(qv, _mm256_loadu_ps(b[j] + i), acc[j]);
    }
    for (int j = 0; j < 4; ++j) {
        out[j] = hsum(acc[j]);
        for (int k = i; k < n; ++k)
            out[j] += q[k] * b[j][k];
    }
}

void avxAxpy4(const float* a, const float* const* x, float* y, int n) {
    const __m256 a0 = _mm256_set1_ps(a[0]), a1 = _mm256_set1_ps(a[1]), a2 = _mm256_set1_ps(a[2]),
                 a3 = _mm256_set1_ps(a[3]);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 v = _mm256_loadu_ps(y + i);
        v = _mm256_fmadd_ps(a0, _mm256_loadu_ps(x[0] + i), v);
        v = _mm256_fmadd_ps(a1, _mm256_loadu_ps(x[1] + i), v);
        v = _mm256_fmadd_ps(a2, _mm256_loadu_ps(x[2] + i), v);
        v = _mm256_fmadd_ps(a3, _mm256_loadu_ps(x[3] + i), v);
        _mm256_storeu_ps(y + i, v);
    }
    for (; i < n; ++i)
        y[i] += a[0] * x[0][i] + a[1] * x[1][i] + a[2] * x[2][i] + a[3] * x[3][i];
}

void avxAxpy(float a, const float* x, float* y, int n) {
    const __m256 av = _mm256_set1_ps(a);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(y + i, _mm256_fmadd_ps(av, _mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i)));
    for (; i < n; ++i)
        y[i] += a * x[i];
}

// exp(x) for x in [-88, 88], relative error about 2e-7.
inline __m256 expPs(__m256 x) {
    x = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-87.0f)), _mm256_set1_ps(88.0f));
    __m256 n = _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(1.44269504088896341f)),
                               _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.693359375f), x);
    r = _mm256_fnmadd_ps(n, _mm256_set1_ps(-2.12194440e-4f), r);
    __m256 p = _mm256_set1_ps(1.9875691500e-4f);
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.3981999507e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(8.3334519073e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(4.1665795894e-2f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.6666665459e-1f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(5.0000001201e-1f));
    p = _mm256_fmadd_ps(p, _mm256_mul_ps(r, r), _mm256_add_ps(r, _mm256_set1_ps(1.0f)));
    __m256i e = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_mul_ps(p, _mm256_castsi256_ps(e));
}

// gelu_tanh(x) = x * sigmoid(2 * sqrt(2/pi) * (x + 0.044715 x^3)).
void avxGeluMul(const float* g, const float* u, float* out, int n) {
    const __m256 k2 = _mm256_set1_ps(-2.0f * 0.7978845608028654f);
    const __m256 c = _mm256_set1_ps(0.044715f);
    const __m256 one = _mm256_set1_ps(1.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 x = _mm256_loadu_ps(g + i);
        __m256 inner = _mm256_fmadd_ps(_mm256_mul_ps(c, x), _mm256_mul_ps(x, x), x);
        __m256 e = expPs(_mm256_mul_ps(k2, inner));
        __m256 gelu = _mm256_div_ps(x, _mm256_add_ps(one, e));
        _mm256_storeu_ps(out + i, _mm256_mul_ps(gelu, _mm256_loadu_ps(u + i)));
    }
    for (; i < n; ++i)
        out[i] = geluTanh(g[i]) * u[i];
}

// Same results as the portable quantiser (round to nearest even, same block scale), eight lanes at a time.
void avxQuantizeRows(const float* x, int t0, int t1, QuantizedActivations& out) {
    const int cols = out.cols, blocks = cols / 64;
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int t = t0; t < t1; ++t) {
        for (int b = 0; b < blocks; ++b) {
            const float* v = x + size_t(t) * cols + size_t(b) * 64;
            __m256 in[8];
            __m256 amax = _mm256_setzero_ps(), sum = _mm256_setzero_ps();
            for (int k = 0; k < 8; ++k) {
                in[k] = _mm256_loadu_ps(v + 8 * k);
                amax = _mm256_max_ps(amax, _mm256_andnot_ps(signBit, in[k]));
                sum = _mm256_add_ps(sum, in[k]);
            }
            __m128 m = _mm_max_ps(_mm256_castps256_ps128(amax), _mm256_extractf128_ps(amax, 1));
            m = _mm_max_ps(m, _mm_movehl_ps(m, m));
            m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
            const float d = _mm_cvtss_f32(m) / 127.0f;
            const __m256 inv = _mm256_set1_ps(d > 0 ? 1.0f / d : 0.0f);
            if (out.split4) { // evens of the block first, then odds
                __m256 ordered[8];
                for (int k = 0; k < 4; ++k) {
                    __m256 e = _mm256_shuffle_ps(in[2 * k], in[2 * k + 1], 0x88);
                    __m256 o = _mm256_shuffle_ps(in[2 * k], in[2 * k + 1], 0xDD);
                    ordered[k] = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(e), 0xD8));
                    ordered[4 + k] = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(o), 0xD8));
                }
                for (int k = 0; k < 8; ++k)
                    in[k] = ordered[k];
            }
            __m256i q[8];
            __m256i isum = _mm256_setzero_si256();
            for (int k = 0; k < 8; ++k) {
                q[k] = _mm256_cvtps_epi32(_mm256_mul_ps(in[k], inv));
                isum = _mm256_add_epi32(isum, q[k]);
            }
            int8_t* dst = out.q.data() + size_t(t) * cols + size_t(b) * 64;
            for (int h = 0; h < 2; ++h) {
                __m256i ab = _mm256_packs_epi32(q[4 * h], q[4 * h + 1]);
                __m256i cd = _mm256_packs_epi32(q[4 * h + 2], q[4 * h + 3]);
                __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packs_epi16(ab, cd), order);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32 * h), bytes);
            }
            __m128i s4 = _mm_add_epi32(_mm256_castsi256_si128(isum), _mm256_extracti128_si256(isum, 1));
            s4 = _mm_add_epi32(s4, _mm_shuffle_epi32(s4, 0x4E));
            s4 = _mm_add_epi32(s4, _mm_shuffle_epi32(s4, 0xB1));
            const float total = hsum(sum);
            out.scale[size_t(t) * blocks + b] = d;
            out.sum[size_t(t) * blocks + b] = total;
            out.residual[size_t(t) * blocks + b] = total - d * float(_mm_cvtsi128_si32(s4));
        }
    }
    tileActivations(t0, t1, out);
}

// cap * tanh(v / cap), with tanh|y| = (1 - e) / (1 + e) for e = exp(-2|y|) in (0, 1].
void avxSoftcap(float* v, int n, float cap) {
    const __m256 inv = _mm256_set1_ps(1.0f / cap), capv = _mm256_set1_ps(cap), one = _mm256_set1_ps(1.0f);
    const __m256 signBit = _mm256_set1_ps(-0.0f), minus2 = _mm256_set1_ps(-2.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 y = _mm256_mul_ps(_mm256_loadu_ps(v + i), inv);
        const __m256 e = expPs(_mm256_mul_ps(minus2, _mm256_andnot_ps(signBit, y)));
        const __m256 t = _mm256_div_ps(_mm256_sub_ps(one, e), _mm256_add_ps(one, e));
        _mm256_storeu_ps(v + i, _mm256_mul_ps(capv, _mm256_or_ps(t, _mm256_and_ps(signBit, y))));
    }
    for (; i < n; ++i)
        v[i] = cap * std::tanh(v[i] / cap);
}

const KernelTable kAvx2{"avx2",   avxMatmulRows, avxWantsQuantized, avxDot,     avxAxpy,      avxDot4,
                        avxAxpy4, avxGeluMul,    avxQuantizeRows,   avxSoftcap, streamRowRuns};

} // namespace

const KernelTable* avx2Kernels() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return &kAvx2;
    return nullptr;
}

#else
const KernelTable* avx2Kernels() {
    return nullptr;
}

#endif

} // namespace corvane::lm
