#pragma once

#include "lm/KvCache.h"
#include "lm/ThreadPool.h"

#include <atomic>
#include <cstdint>

namespace corvane::lm {

// Loads into L2, while threads wait on the query's product, the keys and values each of them reads first
// in a one-token step's attention. Its tasks go by key head and chunk of keys (see Attention), and thread i
// takes task i first (see ThreadPool), so thread i reads the keys and values of task i's chunk. The weight
// stream evicts them between layers, and read cold they take most of the attention's time.
//
// The model's thread aims it before the product and disarms it when attention starts. The pool's workers
// run it as idle work, at any time, even after the cache has moved: so it keeps the cache's addresses as
// numbers, never reads through them, and a worker that finds it re-aimed half-way leaves it.
class AttentionWarm {
public:
    // Positions [first, end) of `cache`, seen by a query at `end`; its rows hold `keyHeads` key heads side by
    // side, `headDim` floats each.
    void aim(const LayerKvCache& cache, int64_t first, int64_t end, int headDim, int keyHeads);
    void disarm();
    // As ThreadPool idle work: loads at most kWarmBytes, as a product's warm-up does.
    void operator()(int slot, const ThreadPool::Stop& stop) const;

private:
    // Odd while the model's thread writes the fields below.
    std::atomic<uint32_t> version_{0};
    std::atomic<uintptr_t> keys_{0}, values_{0}; // addresses of slot 0
    std::atomic<int64_t> first_{0}, end_{0};
    std::atomic<int> rowBytes_{0}, capacity_{0}, headBytes_{0}, keyHeads_{0};
};

} // namespace corvane::lm
