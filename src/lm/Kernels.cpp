#include "lm/Kernels.h"

#include "lm/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

void portableGeluMul(const float* g, const float* u, float* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = geluTanh(g[i]) * u[i];
}

void portableSoftcap(float* v, int n, float cap) {
    for (int i = 0; i < n; ++i)
        v[i] = cap * std::tanh(v[i] / cap);
}

const KernelTable kPortable{"portable",           portableMatmulRows, portableWantsQuantized, portableDot,
                            portableAxpy,         portableDot4,       portableAxpy4,          portableGeluMul,
                            portableQuantizeRows, portableSoftcap};

} // namespace

const KernelTable& portableKernels() {
    return kPortable;
}

void resizeActivations(int n, int cols, bool split4, QuantizedActivations& out) {
    const int blocks = cols / 64;
    out.n = n;
    out.cols = cols;
    out.split4 = split4;
    out.q.resize(size_t(n) * cols);
    out.scale.resize(size_t(n) * blocks);
    out.sum.resize(size_t(n) * blocks);
    out.residual.resize(size_t(n) * blocks);
    constexpr int T = QuantizedActivations::kTileTokens;
    if (split4 && n >= T) {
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

void matmulTargets(const KernelTable& k, std::initializer_list<MatmulTarget> targets, const float* x, int n,
                   ThreadPool& pool, const RowsDone* lockstep) {
    const MatmulTarget* first = targets.begin();
    const int cols = first->w->cols;
    const bool quantized = k.wantsQuantized(*first->w);
    bool mixed = false;
    for (const auto& t : targets)
        mixed = mixed || t.w->cols != cols || k.wantsQuantized(*t.w) != quantized ||
                (quantized && t.w->bits != first->w->bits);
    if (mixed) { // one loop per matrix, then one over the rows
        for (const auto& u : targets)
            matmulTargets(k, {u}, x, n, pool, nullptr);
        if (lockstep) {
            const int rows = first->w->rows, tasks = std::min((rows + 7) / 8, pool.size());
            pool.parallelFor(tasks, [&](int i) {
                (*lockstep)(int(int64_t(rows) * i / tasks), int(int64_t(rows) * (i + 1) / tasks));
            });
        }
        return;
    }

    thread_local QuantizedActivations callerActivations;
    // A named reference: lambdas run on workers must see the caller's buffer, not their own thread's.
    QuantizedActivations& qx = callerActivations;
    const QuantizedActivations* qp = nullptr;
    if (quantized) {
        resizeActivations(n, cols, first->w->bits == 4, qx);
        if (n >= 8) {
            // Whole tile blocks per part, so no two parts write the same cache lines of the tiled copy.
            constexpr int T = QuantizedActivations::kTileTokens;
            const int units = (n + T - 1) / T, parts = std::min(units, pool.size() * 2);
            pool.parallelFor(parts, [&](int i) {
                k.quantizeRows(x, std::min(n, T * (units * i / parts)),
                               std::min(n, T * (units * (i + 1) / parts)), qx);
            });
        } else {
            k.quantizeRows(x, 0, n, qx);
        }
        qp = &qx;
    }
    // Rows in units of 16 so the kernels' row groups (8 or 16 rows) never straddle tasks. Enough tasks to
    // balance, each big enough (64k multiply-adds) to amortise its start, and a multiple of the pool size.
    // In step, the unit space is one matrix's rows, and a task covers them in every matrix.
    constexpr int U = 16;
    auto unitsOf = [](const WeightMatrix& w) { return int64_t(w.rows + U - 1) / U; };
    int64_t totalUnits = 0;
    for (const auto& t : targets)
        totalUnits += unitsOf(*t.w);
    const int64_t work = totalUnits * U * cols * n;
    const int64_t splitUnits = lockstep ? unitsOf(*first->w) : totalUnits;
    int tasks =
        int(std::min<int64_t>({splitUnits, std::max<int64_t>(1, work >> 16), int64_t(pool.size()) * 8}));
    if (tasks > pool.size())
        tasks -= tasks % pool.size();
    auto runUnits = [&](int64_t u0, int64_t u1) {
        if (lockstep) {
            const int r0 = int(u0 * U), r1 = std::min(first->w->rows, int(u1 * U));
            for (const auto& t : targets)
                k.matmulRows(*t.w, x, qp, n, t.y, r0, r1);
            (*lockstep)(r0, r1);
            return;
        }
        int64_t base = 0;
        for (const auto& t : targets) {
            const int64_t units = unitsOf(*t.w);
            const int64_t a = std::max(u0, base), b = std::min(u1, base + units);
            if (a < b)
                k.matmulRows(*t.w, x, qp, n, t.y, int((a - base) * U),
                             std::min(t.w->rows, int((b - base) * U)));
            base += units;
        }
    };
    if (tasks <= 1) {
        runUnits(0, splitUnits);
        return;
    }
    pool.parallelFor(tasks, [&](int i) { runUnits(splitUnits * i / tasks, splitUnits * (i + 1) / tasks); });
}

} // namespace

void matmulShared(const KernelTable& k, std::initializer_list<MatmulTarget> targets, const float* x, int n,
                  ThreadPool& pool) {
    matmulTargets(k, targets, x, n, pool, nullptr);
}

void matmulLockstep(const KernelTable& k, std::initializer_list<MatmulTarget> targets, const float* x, int n,
                    ThreadPool& pool, const RowsDone& done) {
    for (const auto& t : targets)
        if (t.w->rows != targets.begin()->w->rows)
            throw std::logic_error("matrices in step need the same rows");
    matmulTargets(k, targets, x, n, pool, &done);
}

void matmul(const KernelTable& k, const WeightMatrix& w, const float* x, int n, float* y, ThreadPool& pool) {
    matmulShared(k, {MatmulTarget{&w, y}}, x, n, pool);
}

} // namespace corvane::lm
