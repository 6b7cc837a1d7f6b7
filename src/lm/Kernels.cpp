#include "lm/Kernels.h"

#include "lm/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <stdexcept>

namespace corvane::lm {

float geluTanh(float x) {
    const float k = 0.7978845608028654f; // sqrt(2 / pi)
    return 0.5f * x * (1.0f + std::tanh(k * (x + 0.044715f * x * x * x)));
}

namespace {

void portableMatmulRows(const WeightMatrix& w, const float* x, const QuantizedActivations*, int n, float* y,
                        int r0, int r1) {
    thread_local std::vector<float> row;
    row.resize(size_t(w.cols));
    for (int r = r0; r < r1; ++r) {
        w.dequantRow(r, row.data());
        for (int t = 0; t < n; ++t) {
            const float* xt = x + size_t(t) * w.cols;
            float acc = 0.0f;
            for (int c = 0; c < w.cols; ++c)
                acc += row[c] * xt[c];
            y[size_t(t) * w.rows + r] = acc;
        }
    }
}

bool portableWantsQuantized(const WeightMatrix&) {
    return false;
}

float portableDot(const float* a, const float* b, int n) {
    float acc = 0.0f;
    for (int i = 0; i < n; ++i)
        acc += a[i] * b[i];
    return acc;
}

void portableAxpy(float a, const float* x, float* y, int n) {
    for (int i = 0; i < n; ++i)
        y[i] += a * x[i];
}

void portableDot4(const float* q, const float* const* b, int n, float* out) {
    for (int j = 0; j < 4; ++j)
        out[j] = portableDot(q, b[j], n);
}

void portableAxpy4(const float* a, const float* const* x, float* y, int n) {
    for (int j = 0; j < 4; ++j)
        portableAxpy(a[j], x[j], y, n);
}

void portableDot4x2(const float* const* q, const float* const* b, int n, float* const* out) {
    for (int i = 0; i < 2; ++i)
        portableDot4(q[i], b, n, out[i]);
}

void portableWeighPair(const float* const* a, const float* const* x, int count, float* const* y, int n) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < count; ++j)
            portableAxpy(a[i][j], x[j], y[i], n);
}

void portableGeluMul(const float* g, const float* u, float* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = geluTanh(g[i]) * u[i];
}

void portableSoftcap(float* v, int n, float cap) {
    for (int i = 0; i < n; ++i)
        v[i] = cap * std::tanh(v[i] / cap);
}

const KernelTable kPortable{
    "portable",     portableMatmulRows, portableWantsQuantized, portableDot,          portableAxpy,
    portableDot4,   portableAxpy4,      portableDot4x2,         portableWeighPair,    portableGeluMul,
    portableQuantizeRows, portableSoftcap};

} // namespace

const KernelTable& portableKernels() {
    return kPortable;
}

void resizeActivations(int n, int cols, bool split4, QuantizedActivations& out, bool tiles) {
    const int blocks = cols / 64;
    out.n = n;
    out.cols = cols;
    out.split4 = split4;
    out.q.resize(size_t(n) * cols);
    out.scale.resize(size_t(n) * blocks);
    out.sum.resize(size_t(n) * blocks);
    out.residual.resize(size_t(n) * blocks);
    constexpr int T = QuantizedActivations::kTileTokens;
    if (split4 && tiles && n >= T) {
        const size_t tileBlocks = size_t(n + T - 1) / T;
        out.tiled.resize(tileBlocks * T * cols);
        out.tiledParams.resize(tileBlocks * blocks * 3 * T);
        if (n % T) { // the quantisers write real tokens only
            std::fill(out.tiled.end() - ptrdiff_t(T) * cols, out.tiled.end(), int8_t(0));
            std::fill(out.tiledParams.end() - ptrdiff_t(blocks) * 3 * T, out.tiledParams.end(), 0.0f);
        }
    } else {
        out.tiled.clear();
        out.tiledParams.clear();
    }
}

void tileActivations(int t0, int t1, QuantizedActivations& out) {
    if (out.tiled.empty())
        return;
    constexpr int T = QuantizedActivations::kTileTokens;
    const int cols = out.cols, blocks = cols / 64;
    for (int t = t0; t < t1; ++t) {
        const int8_t* src = out.q.data() + size_t(t) * cols;
        int8_t* dst = out.tiled.data() + size_t(t / T) * T * cols + size_t(t % T) * 4;
        for (int c = 0; c < cols; c += 4)
            std::memcpy(dst + size_t(c) * T, src + c, 4);
        float* params = out.tiledParams.data() + size_t(t / T) * blocks * 3 * T + t % T;
        for (int b = 0; b < blocks; ++b) {
            const size_t i = size_t(t) * blocks + b;
            params[size_t(b) * 3 * T] = out.scale[i];
            params[size_t(b) * 3 * T + T] = 8.0f * out.residual[i];
            params[size_t(b) * 3 * T + 2 * T] = out.sum[i];
        }
    }
}

void portableQuantizeRows(const float* x, int t0, int t1, QuantizedActivations& out) {
    const int cols = out.cols, blocks = cols / 64;
    for (int t = t0; t < t1; ++t) {
        for (int b = 0; b < blocks; ++b) {
            const float* v = x + size_t(t) * cols + size_t(b) * 64;
            float amax = 0.0f, sum = 0.0f;
            for (int i = 0; i < 64; ++i) {
                amax = std::max(amax, std::fabs(v[i]));
                sum += v[i];
            }
            float d = amax / 127.0f;
            float inv = d > 0 ? 1.0f / d : 0.0f;
            int8_t* q = out.q.data() + size_t(t) * cols + size_t(b) * 64;
            int isum = 0;
            for (int i = 0; i < 64; ++i) {
                int dst = out.split4 ? (i % 2) * 32 + i / 2 : i;
                q[dst] = int8_t(std::nearbyint(v[i] * inv));
                isum += q[dst];
            }
            out.scale[size_t(t) * blocks + b] = d;
            out.sum[size_t(t) * blocks + b] = sum;
            out.residual[size_t(t) * blocks + b] = sum - d * float(isum);
        }
    }
    tileActivations(t0, t1, out);
}

void quantizeActivations(const float* x, int n, int cols, bool split4, QuantizedActivations& out) {
    resizeActivations(n, cols, split4, out);
    portableQuantizeRows(x, 0, n, out);
}

namespace {

// Rows in units of 16 so the kernels' row groups (8 or 16 rows) never straddle tasks. Enough tasks to
// balance, each big enough (64k multiply-adds) to amortise its start, and a multiple of the pool size.
// In step, the unit space is one matrix's rows, and a task covers them in every matrix.
constexpr int kUnitRows = 16;

int64_t unitsOf(const WeightMatrix& w) {
    return int64_t(w.rows + kUnitRows - 1) / kUnitRows;
}

struct Split {
    int tasks = 0;
    int64_t units = 0;      // the unit space cut into the tasks
    bool shrinking = false; // whether tasks shrink from the first to the last
};

Split splitOf(std::span<const MatmulTarget> targets, int n, bool lockstep, int poolSize) {
    int64_t totalUnits = 0;
    for (const auto& t : targets)
        totalUnits += unitsOf(*t.w);
    const int64_t work = totalUnits * kUnitRows * targets[0].w->cols * n;
    Split s;
    s.units = lockstep ? unitsOf(*targets[0].w) : totalUnits;
    s.tasks = int(std::min<int64_t>({s.units, std::max<int64_t>(1, work >> 16), int64_t(poolSize) * 4}));
    if (s.tasks > poolSize)
        s.tasks -= s.tasks % poolSize;
    s.shrinking = s.tasks > poolSize;
    return s;
}

// The first unit of task i. Threads take tasks in order, and a loop ends with its slowest thread's last
// task: so tasks shrink linearly, from twice the mean to almost nothing, and the last ones are short.
// With four tasks a thread this decodes about a twentieth faster at eight threads than eight equal tasks
// a thread, which pay more task starts and still end on a long one. Equal when there are no more tasks
// than threads, as there is nothing left to even out.
int64_t firstUnitOf(const Split& s, int i) {
    const int64_t t = s.tasks;
    return s.shrinking ? s.units * i * (2 * t - i) / (t * t) : s.units * i / t;
}

// Calls f(target, r0, r1) for the rows of each target that task i computes, in the order it computes them.
template <typename F>
void forTaskRows(std::span<const MatmulTarget> targets, bool lockstep, const Split& s, int i, F&& f) {
    const int64_t u0 = firstUnitOf(s, i), u1 = firstUnitOf(s, i + 1);
    if (lockstep) {
        const int r0 = int(u0 * kUnitRows), r1 = std::min(targets[0].w->rows, int(u1 * kUnitRows));
        for (const auto& t : targets)
            f(t, r0, r1);
        return;
    }
    int64_t base = 0;
    for (const auto& t : targets) {
        const int64_t units = unitsOf(*t.w);
        const int64_t a = std::max(u0, base), b = std::min(u1, base + units);
        if (a < b)
            f(t, int((a - base) * kUnitRows), std::min(t.w->rows, int((b - base) * kUnitRows)));
        base += units;
    }
}

// Whether the matrices differ in width or kind, and so go one loop each.
bool mixedTargets(const KernelTable& k, std::span<const MatmulTarget> targets) {
    const WeightMatrix& first = *targets[0].w;
    const bool quantized = k.wantsQuantized(first);
    for (const auto& t : targets)
        if (t.w->cols != first.cols || k.wantsQuantized(*t.w) != quantized ||
            (quantized && t.w->bits != first.bits))
            return true;
    return false;
}

void matmulTargets(const KernelTable& k, std::span<const MatmulTarget> targets, const float* x, int n,
                   ThreadPool& pool, const RowsDone* lockstep, const ThreadPool::Idle* then) {
    const WeightMatrix& first = *targets[0].w;
    const int cols = first.cols;
    const bool quantized = k.wantsQuantized(first);
    if (mixedTargets(k, targets)) { // one loop per matrix, then one over the rows
        for (size_t i = 0; i < targets.size(); ++i)
            matmulTargets(k, targets.subspan(i, 1), x, n, pool, nullptr,
                          i + 1 == targets.size() && !lockstep ? then : nullptr);
        if (lockstep) {
            const int rows = first.rows, tasks = std::min((rows + 7) / 8, pool.size());
            pool.parallelFor(
                tasks,
                [&](int i) {
                    (*lockstep)(int(int64_t(rows) * i / tasks), int(int64_t(rows) * (i + 1) / tasks));
                },
                then);
        }
        return;
    }

    thread_local QuantizedActivations callerActivations;
    // A named reference: lambdas run on workers must see the caller's buffer, not their own thread's.
    QuantizedActivations& qx = callerActivations;
    const QuantizedActivations* qp = nullptr;
    if (quantized) {
        // Matrices in row groups read each token's codes where they are, at any count: only the others
        // read the token tiles.
        const bool tiles = std::any_of(targets.begin(), targets.end(),
                                       [](const MatmulTarget& t) { return !t.w->groupCodes; });
        resizeActivations(n, cols, first.bits == 4, qx, tiles);
        if (n >= 8) {
            // Whole tile blocks per part, so no two parts write the same cache lines of the tiled copy; without
            // one, a token or more per thread.
            const int T = tiles ? QuantizedActivations::kTileTokens : 1;
            const int units = (n + T - 1) / T, parts = std::min(units, pool.size() * (tiles ? 2 : 1));
            pool.parallelFor(parts, [&](int i) {
                k.quantizeRows(x, std::min(n, T * (units * i / parts)),
                               std::min(n, T * (units * (i + 1) / parts)), qx);
            });
        } else {
            k.quantizeRows(x, 0, n, qx);
        }
        qp = &qx;
    }
    const Split split = splitOf(targets, n, lockstep != nullptr, pool.size());
    pool.parallelFor(
        split.tasks,
        [&](int i) {
            int r0 = 0, r1 = 0;
            forTaskRows(targets, lockstep != nullptr, split, i, [&](const MatmulTarget& t, int a, int b) {
                k.matmulRows(*t.w, x, qp, n, t.y, a, b);
                r0 = a;
                r1 = b;
            });
            if (lockstep)
                (*lockstep)(r0, r1);
        },
        then);
}

} // namespace

void matmulShared(const KernelTable& k, std::initializer_list<MatmulTarget> targets, const float* x, int n,
                  ThreadPool& pool, const ThreadPool::Idle* then) {
    matmulTargets(k, targets, x, n, pool, nullptr, then);
}

void matmulLockstep(const KernelTable& k, std::initializer_list<MatmulTarget> targets, const float* x, int n,
                    ThreadPool& pool, const RowsDone& done, const ThreadPool::Idle* then) {
    for (const auto& t : targets)
        if (t.w->rows != targets.begin()->w->rows)
            throw std::logic_error("matrices in step need the same rows");
    matmulTargets(k, targets, x, n, pool, &done, then);
}

void matmul(const KernelTable& k, const WeightMatrix& w, const float* x, int n, float* y, ThreadPool& pool,
            const ThreadPool::Idle* then) {
    matmulShared(k, {MatmulTarget{&w, y}}, x, n, pool, then);
}

MatmulPlan::MatmulPlan(std::initializer_list<MatmulTarget> list, int tokens, bool inStep)
    : n(tokens), lockstep(inStep) {
    if (list.size() > size_t(kMaxTargets))
        return;
    for (const auto& t : list)
        targets[size_t(count++)] = {t.w, nullptr};
}

bool MatmulPlan::operator==(const MatmulPlan& o) const {
    if (count != o.count || n != o.n || lockstep != o.lockstep)
        return false;
    for (int i = 0; i < count; ++i)
        if (targets[size_t(i)].w != o.targets[size_t(i)].w)
            return false;
    return true;
}

void warmMatmul(const KernelTable& k, const MatmulPlan& plan, int poolSize, int slot,
                const ThreadPool::Stop& stop) {
    if (plan.count == 0)
        return;
    std::span<const MatmulTarget> targets(plan.targets.data(), size_t(plan.count));
    if (mixedTargets(k, targets))
        targets = targets.first(1); // its first loop is the first matrix alone
    const Split split = splitOf(targets, plan.n, plan.lockstep, poolSize);
    if (slot >= split.tasks)
        return;
    size_t budget = kWarmBytes;
    forTaskRows(targets, plan.lockstep, split, slot, [&](const MatmulTarget& t, int r0, int r1) {
        const WeightMatrix& w = *t.w;
        if (budget == 0 || !w.quantized)
            return;
        // The task's codes in the order its kernel reads them, and the factors of each unit of them: a row,
        // or a block of a row group.
        const char *codes, *scales, *biases;
        size_t length, unit, unitFactors;
        if (w.groupCodes) {
            const size_t blocks = size_t(w.cols) / 64, first = size_t(r0) / 8 * blocks;
            codes = reinterpret_cast<const char*>(w.groupCodes) + first * 256;
            scales = reinterpret_cast<const char*>(w.groupScales + first * 8);
            biases = reinterpret_cast<const char*>(w.groupBiases + first * 8);
            length = size_t(r1 - r0) / 8 * blocks * 256;
            unit = 256;
            unitFactors = 16;
        } else {
            unitFactors = 2 * size_t(w.groups());
            codes = reinterpret_cast<const char*>(w.codes) + size_t(r0) * w.rowBytes;
            scales = reinterpret_cast<const char*>(w.scales) + size_t(r0) * unitFactors;
            biases = reinterpret_cast<const char*>(w.biases) + size_t(r0) * unitFactors;
            length = size_t(r1 - r0) * w.rowBytes;
            unit = w.rowBytes;
        }
        const size_t reach = std::min(length, budget);
        size_t fetched = 0; // bytes of each kind of factor loaded so far
        for (size_t at = 0; at < reach; at += 64) {
            if (at % 4096 == 0 && stop()) {
                budget = 0;
                return;
            }
            __builtin_prefetch(codes + at, 0, 2);
            for (const size_t end = (at / unit + 1) * unitFactors; fetched < end; fetched += 64) {
                __builtin_prefetch(scales + fetched, 0, 2);
                __builtin_prefetch(biases + fetched, 0, 2);
            }
        }
        budget -= reach;
    });
}

} // namespace corvane::lm
