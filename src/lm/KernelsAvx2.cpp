// The AVX2 kernel table: its matrix dispatch and elementwise kernels; the 4-bit matrix kernels are in
// KernelsAvx2Groups.cpp (row groups) and KernelsAvx2Batch.cpp (rows as stored). Built with -mavx2 -mfma;
// only reached after a run-time check of the CPU.
#include "lm/KernelsX86.h"

#include <cmath>
#include <cstring>

namespace corvane::lm {

#ifdef CORVANE_HAVE_AVX2
using namespace x86;

namespace {

// A 4-bit matrix without row groups: rows in vector lanes for a few tokens, token tiles for more, both
// folding each block as the row-group kernels do.
void q4Rows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    // The tiles exist only when resizeActivations was asked for them with at least 8 tokens and
    // split order, so 7 tokens or fewer take the lane kernel.
    if (!qx.tiled.empty())
        q4TiledRows(w, qx, n, y, r0, r1);
    else
        q4LaneRows(w, qx, n, y, r0, r1);
}

// Codes are unsigned bytes c and activations are about d * q, so a block adds s * d * sum(c * q)
// plus the bias times the block's sum. The extra term s * 128 * residual makes this equal to using
// codes centred on 128 with the exact sum for the offset. If all 64 codes are 128, the products
// and the residual add up to 128 * sum, and the rounding of the activations cancels out.
void q8Rows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1) {
    const int blocks = w.cols / 64;
    // A weight group spans whole activation blocks, which avxWantsQuantized guarantees. With
    // groups of 128, perGroup is 2, so blocks 0 and 1 share factors 0 and blocks 2 and 3 share
    // factors 1.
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
                    // Codes are zero-extended and activations sign-extended to 16 bits before the
                    // multiply. A pair of products can reach 2 * 255 * 127 = 64770, which
                    // overflows 16 bits but fits the 32-bit lanes of madd.
                    __m256i c = _mm256_cvtepu8_epi16(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(b) * 64 + k)));
                    __m256i xv =
                        _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xq + k)));
                    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(c, xv));
                }
                const float d = qx.scale[size_t(t) * blocks + b];
                const float s = scaleAt(w.scales, w.scaleType, size_t(r) * groups + g);
                // The integer sum must be turned to float at each block, as the scale d changes
                // from block to block. A lane holds 8 products, at most 259080 in magnitude, so
                // the conversion is exact.
                acc = _mm256_fmadd_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(s * d), acc);
                biasAcc +=
                    scaleAt(w.biases, w.scaleType, size_t(r) * groups + g) * qx.sum[size_t(t) * blocks + b] +
                    s * 128.0f * qx.residual[size_t(t) * blocks + b];
            }
            // The output is laid out by token and then row, so tasks with separate row ranges
            // write separate elements.
            y[size_t(t) * w.rows + r] = hsum(acc) + biasAcc;
        }
    }
}

// Two accumulators take 16 values a step, so that one multiply-add need not wait for the one
// before. The last n % 16 values are added one by one: for n = 35, two steps cover 32 and three
// remain. The result is 0 for n = 0.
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

// Each row is expanded to floats once and then used for all n tokens, which spreads the cost of
// dequantRow. The buffer is per thread, since pool tasks run this at the same time, and it keeps
// its memory between calls. Each token gets its own dot product, so its bits do not depend on n.
void denseRows(const WeightMatrix& w, const float* x, int n, float* y, int r0, int r1) {
    thread_local std::vector<float> row;
    row.resize(size_t(w.cols));
    for (int r = r0; r < r1; ++r) {
        w.dequantRow(r, row.data());
        for (int t = 0; t < n; ++t)
            y[size_t(t) * w.rows + r] = avxDot(row.data(), x + size_t(t) * w.cols, w.cols);
    }
}

// The integer kernels work in whole blocks of 64: a width that is no multiple of 64 would lose its
// last columns in cols / 64, and a group that is no multiple would put two scales inside one
// block. Matrices refused here get no quantised activations from matmulTargets and go to
// denseRows.
bool avxWantsQuantized(const WeightMatrix& w) {
    return w.quantized && (w.bits == 4 || w.bits == 8) && w.groupSize % 64 == 0 && w.cols % 64 == 0;
}

} // namespace

void x86::avxMatmulRows(const WeightMatrix& w, const float* x, const QuantizedActivations* qx, int n,
                        float* y, int r0, int r1) {
    // Row groups are tested before the bit width, since a matrix that has them must not reach the
    // kernels for rows as stored. A null qx falls through to the float path whatever the matrix
    // holds.
    if (qx && w.groupCodes)
        q4GroupRows(w, *qx, n, y, r0, r1);
    else if (qx && w.bits == 4)
        q4Rows(w, *qx, n, y, r0, r1);
    else if (qx && w.bits == 8)
        q8Rows(w, *qx, n, y, r0, r1);
    else
        denseRows(w, x, n, y, r0, r1);
}

namespace {

// Each key has one accumulator of 8 lanes, where avxDot has two, so a dot from here can differ in
// its last bits from avxDot on the same vectors. avxDot4x2 must keep this exact order of additions
// to give the same bits.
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
        // The tail of each key restarts from i, where the vector loop stopped, and adds to the
        // reduced sum.
        for (int k = i; k < n; ++k)
            out[j] += q[k] * b[j][k];
    }
}

// Four terms are added for one load and one store of y. The order of the four multiply-adds is
// part of the result, as each one rounds: avxAxpy4x2 and weighVectors repeat it to match.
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
    // Here the four products are summed first and then added to y, unlike the vector loop, which
    // adds them to y in turn. This is the rounding that avxWeighPair has to reproduce.
    for (; i < n; ++i)
        y[i] += a[0] * x[0][i] + a[1] * x[1][i] + a[2] * x[2][i] + a[3] * x[3][i];
}

// The same sums as avxDot4 for each query, with each key loaded once for both.
void avxDot4x2(const float* const* q, const float* const* b, int n, float* const* out) {
    // Eight sums, two query vectors and one key vector make 11 live registers, which fit in the 16
    // that AVX2 offers.
    __m256 acc[2][4];
    for (auto& a : acc)
        for (auto& v : a)
            v = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 q0 = _mm256_loadu_ps(q[0] + i), q1 = _mm256_loadu_ps(q[1] + i);
        for (int j = 0; j < 4; ++j) {
            const __m256 k = _mm256_loadu_ps(b[j] + i);
            acc[0][j] = _mm256_fmadd_ps(q0, k, acc[0][j]);
            acc[1][j] = _mm256_fmadd_ps(q1, k, acc[1][j]);
        }
    }
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 4; ++j) {
            out[r][j] = hsum(acc[r][j]);
            for (int k = i; k < n; ++k)
                out[r][j] += q[r][k] * b[j][k];
        }
}

// avxAxpy4 for two outputs, each value loaded once for both.
void avxAxpy4x2(const float* const* a, const float* const* x, float* const* y, int n) {
    __m256 w[2][4];
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 4; ++j)
            w[r][j] = _mm256_set1_ps(a[r][j]);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Both outputs are loaded before either is stored, so y[0] and y[1] must not overlap.
        __m256 v0 = _mm256_loadu_ps(y[0] + i), v1 = _mm256_loadu_ps(y[1] + i);
        for (int j = 0; j < 4; ++j) {
            const __m256 xv = _mm256_loadu_ps(x[j] + i);
            v0 = _mm256_fmadd_ps(w[0][j], xv, v0);
            v1 = _mm256_fmadd_ps(w[1][j], xv, v1);
        }
        _mm256_storeu_ps(y[0] + i, v0);
        _mm256_storeu_ps(y[1] + i, v1);
    }
    // The expression is the same as in avxAxpy4's tail, so that the grouping of the four terms
    // matches.
    for (int r = 0; r < 2; ++r)
        for (int k = i; k < n; ++k)
            y[r][k] += a[r][0] * x[0][k] + a[r][1] * x[1][k] + a[r][2] * x[2][k] + a[r][3] * x[3][k];
}

void avxAxpy(float a, const float* x, float* y, int n) {
    const __m256 av = _mm256_set1_ps(a);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(y + i, _mm256_fmadd_ps(av, _mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i)));
    for (; i < n; ++i)
        y[i] += a * x[i];
}

// V vectors of both outputs from y[.] + i, their sums kept in registers across all the keys.
template <int V>
void weighVectors(const float* const* a, const float* const* x, int count, float* const* y, int i) {
    // The caller must ensure that i + 8 * V does not exceed n, as nothing is checked here. With V
    // = 4 there are eight sums, two weights and one value vector in use, again 11 registers. With
    // no keys, both outputs are written back as they were.
    __m256 s0[V], s1[V];
    for (int v = 0; v < V; ++v) {
        s0[v] = _mm256_loadu_ps(y[0] + i + 8 * v);
        s1[v] = _mm256_loadu_ps(y[1] + i + 8 * v);
    }
    for (int j = 0; j < count; ++j) {
        const __m256 w0 = _mm256_set1_ps(a[0][j]), w1 = _mm256_set1_ps(a[1][j]);
        for (int v = 0; v < V; ++v) {
            const __m256 xv = _mm256_loadu_ps(x[j] + i + 8 * v);
            s0[v] = _mm256_fmadd_ps(w0, xv, s0[v]);
            s1[v] = _mm256_fmadd_ps(w1, xv, s1[v]);
        }
    }
    for (int v = 0; v < V; ++v) {
        _mm256_storeu_ps(y[0] + i + 8 * v, s0[v]);
        _mm256_storeu_ps(y[1] + i + 8 * v, s1[v]);
    }
}

// Whole vectors add each term with one rounding, in key order, as axpy4 and axpy do, so the keys need not
// go in fours: each output's sums stay in registers across all the keys, loaded and stored once.
void avxWeighPair(const float* const* a, const float* const* x, int count, float* const* y, int n) {
    // With a tail, the keys have to go in fours and then singly, as the table's contract says. For
    // n = 20 and 6 keys, keys 0 to 3 go through avxAxpy4x2 and keys 4 and 5 through avxAxpy.
    if (n % 8) { // axpy4's tail rounds four terms together
        int j = 0;
        for (; j + 4 <= count; j += 4) {
            // The weights are advanced by j along with the keys, so that weight and key stay
            // paired.
            const float* ws[2] = {a[0] + j, a[1] + j};
            avxAxpy4x2(ws, x + j, y, n);
        }
        for (; j < count; ++j)
            for (int r = 0; r < 2; ++r)
                avxAxpy(a[r][j], x[j], y[r], n);
        return;
    }
    // From here n is a multiple of 8, so the second loop ends exactly at n. For n = 56, one call
    // covers 0 to 31 and three more start at 32, 40 and 48.
    int i = 0;
    for (; i + 32 <= n; i += 32)
        weighVectors<4>(a, x, count, y, i);
    for (; i < n; i += 8)
        weighVectors<1>(a, x, count, y, i);
}

// exp(x) for x in [-88, 88], relative error about 2e-7.
inline __m256 expPs(__m256 x) {
    // The clamp keeps the exponent built below in the range of normal floats: -87 gives n = -126
    // and field 1, and 88 gives n = 127 and field 254. A field of 255 would mean infinity.
    x = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(-87.0f)), _mm256_set1_ps(88.0f));
    __m256 n = _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(1.44269504088896341f)),
                               _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // This leaves r = x - n * ln 2, at most about 0.35 in magnitude. ln 2 is subtracted in two
    // parts: the first has few bits, so its product with n is exact, and the second restores the
    // rest. For x = 1, n is 1 and r is about 0.30685.
    __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(0.693359375f), x);
    r = _mm256_fnmadd_ps(n, _mm256_set1_ps(-2.12194440e-4f), r);
    // A polynomial in Horner form approximates exp(r), with coefficients close to 1/7! down to
    // 1/2!. The last step adds 1 + r, kept apart because those terms dominate.
    __m256 p = _mm256_set1_ps(1.9875691500e-4f);
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.3981999507e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(8.3334519073e-3f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(4.1665795894e-2f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(1.6666665459e-1f));
    p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(5.0000001201e-1f));
    p = _mm256_fmadd_ps(p, _mm256_mul_ps(r, r), _mm256_add_ps(r, _mm256_set1_ps(1.0f)));
    // Writing n + 127 into the exponent bits makes the float 2^n. For x = 1 that is 2, times
    // exp(0.30685), about 1.35914, which gives 2.71828.
    __m256i e = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_mul_ps(p, _mm256_castsi256_ps(e));
}

// gelu_tanh(x) = x * sigmoid(2 * sqrt(2/pi) * (x + 0.044715 x^3)).
void avxGeluMul(const float* g, const float* u, float* out, int n) {
    // Since (1 + tanh z) / 2 = 1 / (1 + exp(-2z)), one exponential and one division replace the
    // tanh, and the factor -2 is folded into the constant. For x = 1, the exponent is about
    // -1.6671, e is 0.1888 and the result is 0.8412.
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
    // The two pack steps work within 128-bit halves and leave the 4-byte pieces as the low halves
    // of four vectors, then their high halves. This order interleaves them back into sequence.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int t = t0; t < t1; ++t) {
        for (int b = 0; b < blocks; ++b) {
            const float* v = x + size_t(t) * cols + size_t(b) * 64;
            __m256 in[8];
            __m256 amax = _mm256_setzero_ps(), sum = _mm256_setzero_ps();
            for (int k = 0; k < 8; ++k) {
                in[k] = _mm256_loadu_ps(v + 8 * k);
                // Clearing the sign bit gives the absolute value.
                amax = _mm256_max_ps(amax, _mm256_andnot_ps(signBit, in[k]));
                sum = _mm256_add_ps(sum, in[k]);
            }
            __m128 m = _mm_max_ps(_mm256_castps256_ps128(amax), _mm256_extractf128_ps(amax, 1));
            m = _mm_max_ps(m, _mm_movehl_ps(m, m));
            m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
            // The largest magnitude of the block maps to 127, so no code leaves the int8 range: a
            // maximum of 2.54 gives d = 0.02, and 1.0 becomes 50. A block of zeros gets inverse 0
            // instead of a division by zero, and all its codes are 0.
            const float d = _mm_cvtss_f32(m) / 127.0f;
            const __m256 inv = _mm256_set1_ps(d > 0 ? 1.0f / d : 0.0f);
            if (out.split4) { // evens of the block first, then odds
                __m256 ordered[8];
                for (int k = 0; k < 4; ++k) {
                    // The shuffles pick even and odd positions within each 128-bit half, giving a0
                    // a2 b0 b2 then a4 a6 b4 b6. The permute swaps the middle pairs, so all of a's
                    // values come before b's.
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
                // The conversion follows the current rounding mode, by default nearest with ties
                // to even, as nearbyint does: 2.5 becomes 2.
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
            // This is what rounding to int8 lost over the block, which q8Rows weighs by 128 times
            // the scale.
            out.residual[size_t(t) * blocks + b] = total - d * float(_mm_cvtsi128_si32(s4));
        }
    }
    // The tiles are copied from the codes and factors written above, so this must come last.
    tileActivations(t0, t1, out);
}

// cap * tanh(v / cap), with tanh|y| = (1 - e) / (1 + e) for e = exp(-2|y|) in (0, 1].
void avxSoftcap(float* v, int n, float cap) {
    const __m256 inv = _mm256_set1_ps(1.0f / cap), capv = _mm256_set1_ps(cap), one = _mm256_set1_ps(1.0f);
    const __m256 signBit = _mm256_set1_ps(-0.0f), minus2 = _mm256_set1_ps(-2.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 y = _mm256_mul_ps(_mm256_loadu_ps(v + i), inv);
        // The exponent is never positive, and the clamp in expPs bounds it for large inputs, where
        // t becomes 1 and the output reaches the cap. For v = 30 and cap = 30, e is 0.1353, t is
        // 0.7616 and the result is about 22.85.
        const __m256 e = expPs(_mm256_mul_ps(minus2, _mm256_andnot_ps(signBit, y)));
        const __m256 t = _mm256_div_ps(_mm256_sub_ps(one, e), _mm256_add_ps(one, e));
        // t was computed from |y|, so its sign bit is clear and the sign of the input can be put
        // back with an OR.
        _mm256_storeu_ps(v + i, _mm256_mul_ps(capv, _mm256_or_ps(t, _mm256_and_ps(signBit, y))));
    }
    for (; i < n; ++i)
        v[i] = cap * std::tanh(v[i] / cap);
}

// The entries are matched by position to the fields of KernelTable, so their order must follow its
// declaration.
const KernelTable kAvx2{"avx2",    avxMatmulRows, avxWantsQuantized, avxDot,          avxAxpy,
                        avxDot4,   avxAxpy4,      avxDot4x2,         avxWeighPair,    avxGeluMul,
                        avxQuantizeRows, avxSoftcap};

} // namespace

const KernelTable* avx2Kernels() {
    // The feature checks need this first if they may run before the program's constructors have,
    // and repeating it is harmless.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return &kAvx2;
    return nullptr;
}

#else
// Without AVX2 in the build the function still exists, so callers link unchanged and get the same
// answer as on a CPU that lacks it.
const KernelTable* avx2Kernels() {
    return nullptr;
}

#endif

} // namespace corvane::lm
