#pragma once

#include "lm/Kernels.h"
#include "lm/KvCache.h"
#include "lm/ThreadPool.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvane::lm {

// A layer's attention for a chunk of query rows over its cached keys and values (Gemma 4 scales scores by
// 1).
//
// Keys go in chunks of kKeyChunk positions, aligned to multiples of it. A query scores and weighs the keys
// it sees in each chunk on its own, four at a time from the chunk's first such key, to a partial result
// (its highest score, the sum of its weights and its weighted values); the partials then fold in chunk
// order. So a query comes out the same bits whether its chunks ran in one task or in many, and whatever
// rows share the call: one-token decode, a few drafts' verification and a long prefill chunk agree.
//
// Few rows (a decode step, a verification) spread their chunks over the pool, as many tasks as chunks, so
// that each thread reads a fraction of the keys; task (kvh * chunks + c) * runs + run takes chunk c of key
// head kvh for one run of query pairs, and thread i takes task i first (AttentionWarm loads its keys). Calls
// whose partials would take more room (many rows, a long context) walk the chunks in order within a task,
// folding as they go, in runs short enough to keep the pool busy.
//
// Used by the thread that runs the model; the scratch is its own between calls.
class Attention {
public:
    // 64 decodes a few hundredths faster than 128, at two threads and at eight.
    static constexpr int64_t kKeyChunk = 64;
    // Room for partials, in floats, up to which a call spreads its chunks over the pool.
    static constexpr size_t kSpreadFloats = size_t(1) << 20;

    explicit Attention(size_t spreadFloats = kSpreadFloats) : spreadFloats_(spreadFloats) {}

    struct Shape {
        int headDim = 0, queryHeads = 0, keyHeads = 0;
        int64_t window = 0; // a query at p sees [p - window + 1, p]; 0: every earlier position
    };
    // out[r][h] for the queries q[r][h] (headDim floats each) at positions p0 + r, r < rows, from `cache`,
    // whose row of a position holds the key heads side by side.
    void operator()(const KernelTable& k, ThreadPool& pool, const Shape& shape, const LayerKvCache& cache,
                    const float* q, int rows, int64_t p0, float* out);

    static int64_t firstVisible(int64_t window, int64_t position) {
        return window > 0 ? std::max<int64_t>(0, position - window + 1) : 0;
    }
    static int64_t chunkOf(int64_t position) { return position / kKeyChunk; }

private:
    size_t spreadFloats_;
    std::vector<float> partValues_; // [query][chunk][headDim], for rows spread by chunk
    std::vector<float> partMax_;
    std::vector<double> partSums_;
};

} // namespace corvane::lm
