#pragma once

#include "lm/Quant.h"
#include "lm/ThreadPool.h"

#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

namespace corvane::lm {

// Memory on 64-byte boundaries, so that vector loads of activation blocks never straddle two cache lines.
template <typename T> struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    CacheLineAllocator() = default;
    template <typename U> CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
    void deallocate(T* p, size_t) { ::operator delete(p, kAlign); }
    template <typename U> bool operator==(const CacheLineAllocator<U>&) const { return true; }
};

// Activations of n tokens quantised to int8 per block of 64 values, for the integer kernels.
// For 4-bit weights each block is stored as its 32 even-indexed values then its 32 odd-indexed ones, the
// order in which a byte's low and high nibbles hold consecutive codes.
struct QuantizedActivations {
    int n = 0;
    int cols = 0;
    bool split4 = false;
    std::vector<int8_t, CacheLineAllocator<int8_t>> q; // n * cols
    std::vector<float> scale; // n * cols / 64
    std::vector<float> sum;   // n * cols / 64: the sum of the original values of each block
    // n * cols / 64: sum minus scale times the sum of the int8 values. Kernels use it to centre the codes
    // (q - 2^(bits-1)), which keeps the rounding error of the activations from being weighted by the
    // codes' offset.
    std::vector<float> residual;

    // For 4-bit matrices without row groups and n >= kTileTokens, the same codes again with tokens in
    // blocks of 8 interleaved, for kernels whose vector lanes are tokens: tiled[block][cols / 4][8 tokens]
    // [4 values] (split order), and per block of 64 values the 8 tokens' scale, 8 * residual and sum:
    // tiledParams[block][cols / 64][3][8]. Padding tokens of the last block are zero. Empty otherwise.
    static constexpr int kTileTokens = 8;
    std::vector<int8_t> tiled;
    std::vector<float> tiledParams;
};

// The arithmetic the model needs, one table per instruction set. The portable table defines the results;
// the AVX2 table quantises activations to int8 for its matrix products, like common CPU runtimes do. In
// every table a token's products come out the same bits whatever other tokens share the call.
struct KernelTable {
    const char* name;
    // y[t * w.rows + r] = row r of w . x[t * w.cols ...] for t < n, rows [r0, r1).
    void (*matmulRows)(const WeightMatrix& w, const float* x, const QuantizedActivations* qx, int n, float* y,
                       int r0, int r1);
    // Whether matmulRows wants int8 activations for this matrix.
    bool (*wantsQuantized)(const WeightMatrix& w);
    float (*dot)(const float* a, const float* b, int n);
    void (*axpy)(float a, const float* x, float* y, int n); // y += a * x
    // Four dots of q against b[0..3], and y += a[0] x[0] + ... + a[3] x[3]: attention over 4 keys at once.
    void (*dot4)(const float* q, const float* const* b, int n, float* out);
    void (*axpy4)(const float* a, const float* const* x, float* y, int n);
    // Two queries at once: dot4 for each, with its bits (q[i]'s dots go to out[i]); and y[i] += a[i][0] x[0]
    // + ... + a[i][count - 1] x[count - 1] for each, with the bits of axpy4 over the keys in fours and axpy
    // over the rest.
    void (*dot4x2)(const float* const* q, const float* const* b, int n, float* const* out);
    void (*weighPair)(const float* const* a, const float* const* x, int count, float* const* y, int n);
    void (*geluMul)(const float* g, const float* u, float* out, int n); // out = gelu_tanh(g) * u
    // Quantises tokens [t0, t1) of x into `out`, which quantizeActivations has sized.
    void (*quantizeRows)(const float* x, int t0, int t1, QuantizedActivations& out);
    void (*softcap)(float* v, int n, float cap); // v = cap * tanh(v / cap)
};

const KernelTable& portableKernels();
const KernelTable* avx2Kernels(); // nullptr when the CPU or the build lacks AVX2 + FMA
// The AVX2 table with 512-bit VNNI kernels for a few tokens of 4-bit matrices of other groups than 64 with
// bf16 scales (groups of 128, other scale types): bit for bit the AVX2 table's results. nullptr when the
// CPU lacks AVX-512 (F, BW, VL, DQ, VNNI).
const KernelTable* avx512Kernels();

// Sizes `out` for n tokens and quantises them with the portable code.
void quantizeActivations(const float* x, int n, int cols, bool split4, QuantizedActivations& out);
// `tiles`: whether kernels will read the token tiles (QuantizedActivations::tiled) for n >= kTileTokens.
void resizeActivations(int n, int cols, bool split4, QuantizedActivations& out, bool tiles = true);
void portableQuantizeRows(const float* x, int t0, int t1, QuantizedActivations& out);
// Copies tokens [t0, t1) of the row-major codes into the tiled layout, if `out` has one.
void tileActivations(int t0, int t1, QuantizedActivations& out);

// y = W x for n tokens (x is [n, w.cols], y is [n, w.rows]), rows spread over the pool. `then`, if given,
// becomes the pool's idle work from this product on (see ThreadPool).
void matmul(const KernelTable& k, const WeightMatrix& w, const float* x, int n, float* y, ThreadPool& pool,
            const ThreadPool::Idle* then = nullptr);

// Several matrices over the same input in one parallel loop (one quantisation of x, one wait), as for
// the query, key and value projections. Every matrix must have x's width.
struct MatmulTarget {
    const WeightMatrix* w;
    float* y;
};
// Called by the task that has just written rows [r0, r1) of every target (all tokens), so that work on
// those rows alone joins the same parallel pass.
using RowsDone = std::function<void(int r0, int r1)>;
void matmulShared(const KernelTable& k, std::initializer_list<MatmulTarget> targets, const float* x, int n,
                  ThreadPool& pool, const ThreadPool::Idle* then = nullptr);
// Matrices with the same rows, split in step: a task computes the same rows of each, then calls `done`.
void matmulLockstep(const KernelTable& k, std::initializer_list<MatmulTarget> targets, const float* x, int n,
                    ThreadPool& pool, const RowsDone& done, const ThreadPool::Idle* then = nullptr);

// What one of the calls above reads: its matrices, in order, the token count, and whether in step.
struct MatmulPlan {
    static constexpr int kMaxTargets = 3;
    std::array<MatmulTarget, kMaxTargets> targets{}; // outputs are not kept
    int count = 0; // 0 for a call of more matrices than the plan holds, which it does not warm
    int n = 0;
    bool lockstep = false;

    MatmulPlan() = default;
    MatmulPlan(std::initializer_list<MatmulTarget> targets, int n, bool lockstep);
    bool operator==(const MatmulPlan& o) const;
};
// Loads into cache, in the kernel's order, the first rows that task `slot` of the plan's parallel loop
// reads, on a pool of `poolSize` threads: at most kWarmBytes, and less if stop() turns true first.
void warmMatmul(const KernelTable& k, const MatmulPlan& plan, int poolSize, int slot,
                const ThreadPool::Stop& stop);
// Half of L2: a thread that waits on a loop's last tasks, or on the steps between products, loads about
// that much in the wait; 512 KB decodes about a hundredth faster than 192 KB, and more gains nothing.
constexpr size_t kWarmBytes = 512 * 1024;

float geluTanh(float x);

} // namespace corvane::lm
