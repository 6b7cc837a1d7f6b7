#include "lm/Attention.h"

#include <cmath>
#include <limits>

namespace corvane::lm {

namespace {

// Query pairs a task walks in lockstep, so that a block of keys loaded once serves all of them.
constexpr int kLongestRun = 16;

struct Query {
    const float* q;
    float* out;
    int64_t lo, p; // it sees keys [lo, p]
};

// A query's result over one chunk: values = sum of w_j v_j with w_j = exp(s_j - max), sum = sum of w_j.
// sum is 0 for a chunk the query does not see.
struct Part {
    float* values;
    float max;
    double sum;
};

struct Walk {
    const KernelTable& k;
    const LayerKvCache& cache;
    int D;
    int64_t block; // keys per lockstep block: 16 KB of them stay in L1 across a run

    const float* key(int64_t j, int kvh) const { return cache.keys(j) + size_t(kvh) * D; }
    const float* value(int64_t j, int kvh) const { return cache.values(j) + size_t(kvh) * D; }

    // Scores of keys [b0, b1) into s[j - a], four at a time from a.
    void score(const float* q, int kvh, int64_t a, int64_t b0, int64_t b1, float* s) const {
        int64_t j = b0;
        for (; j + 4 <= b1; j += 4) {
            const float* keys[4] = {key(j, kvh), key(j + 1, kvh), key(j + 2, kvh), key(j + 3, kvh)};
            k.dot4(q, keys, D, s + (j - a));
        }
        for (; j < b1; ++j)
            s[j - a] = k.dot(q, key(j, kvh), D);
    }
    void scorePair(const float* q0, const float* q1, int kvh, int64_t a, int64_t b0, int64_t b1, float* s0,
                   float* s1) const {
        int64_t j = b0;
        for (; j + 4 <= b1; j += 4) {
            const float* keys[4] = {key(j, kvh), key(j + 1, kvh), key(j + 2, kvh), key(j + 3, kvh)};
            const float* qs[2] = {q0, q1};
            float* outs[2] = {s0 + (j - a), s1 + (j - a)};
            k.dot4x2(qs, keys, D, outs);
        }
        for (; j < b1; ++j) {
            s0[j - a] = k.dot(q0, key(j, kvh), D);
            s1[j - a] = k.dot(q1, key(j, kvh), D);
        }
    }
    // o += w[j - a] v_j for keys [b0, b1), four at a time from a.
    void weigh(const float* w, int kvh, int64_t a, int64_t b0, int64_t b1, float* o) const {
        int64_t j = b0;
        for (; j + 4 <= b1; j += 4) {
            const float* values[4] = {value(j, kvh), value(j + 1, kvh), value(j + 2, kvh), value(j + 3, kvh)};
            k.axpy4(w + (j - a), values, o, D);
        }
        for (; j < b1; ++j)
            k.axpy(w[j - a], value(j, kvh), o, D);
    }
    // The same sums for two queries, up to 16 keys a call: the kernel keeps both outputs in registers across
    // them.
    void weighPair(const float* w0, const float* w1, int kvh, int64_t a, int64_t b0, int64_t b1, float* o0,
                   float* o1) const {
        constexpr int kKeys = 16;
        float* outs[2] = {o0, o1};
        for (int64_t j = b0; j < b1; j += kKeys) {
            const int count = int(std::min<int64_t>(kKeys, b1 - j));
            const float* values[kKeys];
            for (int e = 0; e < count; ++e)
                values[e] = value(j + e, kvh);
            const float* ws[2] = {w0 + (j - a), w1 + (j - a)};
            k.weighPair(ws, values, count, outs, D);
        }
    }

    // The partials of xs[0, count) over chunk c of key head kvh. `scores`: count * kKeyChunk floats.
    void partials(const Query* xs, int count, int kvh, int64_t c, Part* parts, float* scores) const {
        constexpr int64_t K = Attention::kKeyChunk;
        int64_t a[kLongestRun], b[kLongestRun], blocks = 0;
        for (int i = 0; i < count; ++i) {
            a[i] = std::max(xs[i].lo, c * K);
            b[i] = std::min(xs[i].p + 1, (c + 1) * K);
            parts[i].sum = 0;
            if (a[i] < b[i])
                blocks = std::max(blocks, (b[i] - a[i] + block - 1) / block);
        }
        // step(i, b0, b1, pair) for the keys [b0, b1) of query i's block n, block by block for all queries;
        // neighbours that see the same keys (the heads of one row) go as a pair, i and i + 1.
        auto lockstep = [&](auto&& step) {
            for (int64_t n = 0; n < blocks; ++n)
                for (int i = 0; i < count; ++i) {
                    const int64_t b0 = a[i] + n * block;
                    if (b0 >= b[i])
                        continue;
                    const bool pair = i + 1 < count && a[i + 1] == a[i] && b[i + 1] == b[i];
                    step(i, b0, std::min(b[i], b0 + block), pair);
                    i += pair;
                }
        };
        lockstep([&](int i, int64_t b0, int64_t b1, bool pair) {
            float* s = scores + size_t(i) * K;
            if (pair)
                scorePair(xs[i].q, xs[i + 1].q, kvh, a[i], b0, b1, s, s + K);
            else
                score(xs[i].q, kvh, a[i], b0, b1, s);
        });
        for (int i = 0; i < count; ++i) {
            if (a[i] >= b[i])
                continue;
            float* s = scores + size_t(i) * K;
            const size_t len = size_t(b[i] - a[i]);
            const float max = *std::max_element(s, s + len);
            double sum = 0;
            for (size_t j = 0; j < len; ++j) {
                s[j] = std::exp(s[j] - max);
                sum += s[j];
            }
            parts[i].max = max;
            parts[i].sum = sum;
            std::fill_n(parts[i].values, D, 0.0f);
        }
        lockstep([&](int i, int64_t b0, int64_t b1, bool pair) {
            const float* w = scores + size_t(i) * K;
            if (pair)
                weighPair(w, w + K, kvh, a[i], b0, b1, parts[i].values, parts[i + 1].values);
            else
                weigh(w, kvh, a[i], b0, b1, parts[i].values);
        });
    }
};

// The running result of a query's chunks so far: o = sum of w_j v_j, each w_j relative to `max`.
struct Fold {
    float* o;
    float max = -std::numeric_limits<float>::infinity();
    double sum = 0;

    void add(const KernelTable& k, int D, const Part& part) {
        if (part.sum == 0)
            return;
        if (sum == 0) {
            std::copy_n(part.values, D, o);
            max = part.max;
            sum = part.sum;
            return;
        }
        const float top = std::max(max, part.max);
        const float mine = std::exp(max - top), theirs = std::exp(part.max - top);
        sum = sum * mine + part.sum * theirs;
        for (int d = 0; d < D; ++d)
            o[d] *= mine;
        k.axpy(theirs, part.values, o, D);
        max = top;
    }
    void finish(int D) const {
        const float inv = float(1.0 / sum);
        for (int d = 0; d < D; ++d)
            o[d] *= inv;
    }
};

} // namespace

void Attention::operator()(const KernelTable& k, ThreadPool& pool, const Shape& shape,
                           const LayerKvCache& cache, const float* q, int rows, int64_t p0, float* out) {
    const int D = shape.headDim, nh = shape.queryHeads, nkv = shape.keyHeads, group = nh / nkv;
    const Walk walk{k, cache, D, std::max<int64_t>(4, 4096 / D / 4 * 4)};
    auto query = [&](int r, int h) {
        const int64_t p = p0 + r;
        const size_t at = (size_t(r) * nh + h) * D;
        return Query{q + at, out + at, firstVisible(shape.window, p), p};
    };
    const int64_t c0 = chunkOf(firstVisible(shape.window, p0)), c1 = chunkOf(p0 + rows - 1);
    const int chunks = int(c1 - c0 + 1);
    const size_t queries = size_t(rows) * nh, room = queries * size_t(chunks) * size_t(D);
    const bool spread = room <= spreadFloats_;
    // Runs of (row, query head) pairs of one key head, row by row, near-equal and at most kLongestRun long;
    // when runs are the only tasks, short enough to keep the pool busy.
    const int pairs = rows * group;
    const int longest = spread ? kLongestRun
                               : std::clamp((pairs * nkv + pool.size() - 1) / pool.size(), 1, kLongestRun);
    const int runs = (pairs + longest - 1) / longest, runLength = (pairs + runs - 1) / runs;
    auto runOf = [&](int kvh, int run, Query* xs, int* queryIndex) {
        const int first = run * runLength, count = std::min(pairs, first + runLength) - first;
        for (int i = 0; i < count; ++i) {
            const int r = (first + i) / group, h = kvh * group + (first + i) % group;
            xs[i] = query(r, h);
            if (queryIndex)
                queryIndex[i] = r * nh + h;
        }
        return count;
    };

    if (!spread) {
        // Many rows: a task per run, its chunks in order, each folded in as soon as it is done.
        pool.parallelFor(nkv * runs, [&](int task) {
            const int kvh = task / runs;
            Query xs[kLongestRun];
            const int count = runOf(kvh, task % runs, xs, nullptr);
            thread_local std::vector<float> values, scores;
            values.resize(size_t(count) * D);
            scores.resize(size_t(count) * kKeyChunk);
            Part parts[kLongestRun];
            Fold folds[kLongestRun];
            int64_t first = chunkOf(xs[0].lo), last = chunkOf(xs[0].p);
            for (int i = 0; i < count; ++i) {
                parts[i].values = values.data() + size_t(i) * D;
                folds[i].o = xs[i].out;
                first = std::min(first, chunkOf(xs[i].lo));
                last = std::max(last, chunkOf(xs[i].p));
            }
            for (int64_t c = first; c <= last; ++c) {
                walk.partials(xs, count, kvh, c, parts, scores.data());
                for (int i = 0; i < count; ++i)
                    folds[i].add(k, D, parts[i]);
            }
            for (int i = 0; i < count; ++i)
                folds[i].finish(D);
        });
        return;
    }

    // Few rows: a task per chunk and run, whose partials fold afterwards, per query in chunk order.
    partValues_.resize(room);
    partMax_.resize(queries * size_t(chunks));
    partSums_.assign(queries * size_t(chunks), 0.0);
    pool.parallelFor(nkv * chunks * runs, [&](int task) {
        const int run = task % runs, c = task / runs % chunks, kvh = task / runs / chunks;
        Query xs[kLongestRun];
        int index[kLongestRun];
        const int count = runOf(kvh, run, xs, index);
        float scores[kLongestRun * kKeyChunk];
        Part parts[kLongestRun];
        for (int i = 0; i < count; ++i)
            parts[i].values = partValues_.data() + (size_t(index[i]) * chunks + size_t(c)) * D;
        walk.partials(xs, count, kvh, c0 + c, parts, scores);
        for (int i = 0; i < count; ++i) {
            const size_t at = size_t(index[i]) * chunks + size_t(c);
            partMax_[at] = parts[i].max;
            partSums_[at] = parts[i].sum;
        }
    });
    auto fold = [&](size_t x0, size_t x1) {
        for (size_t x = x0; x < x1; ++x) {
            Fold f{out + x * D};
            for (int c = 0; c < chunks; ++c) {
                const size_t at = x * chunks + size_t(c);
                f.add(k, D, Part{partValues_.data() + at * D, partMax_[at], partSums_[at]});
            }
            f.finish(D);
        }
    };
    if (room < (size_t(1) << 15) || queries < 2) {
        fold(0, queries);
    } else {
        const int tasks = int(std::min<size_t>(queries, size_t(pool.size()) * 2));
        pool.parallelFor(tasks, [&](int t) { fold(queries * t / tasks, queries * (t + 1) / tasks); });
    }
}

} // namespace corvane::lm
