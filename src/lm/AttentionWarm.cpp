/*
 * A sequence lock with one writer and many readers: aim and disarm publish a range of cache rows
 * between two steps of version_, and the call operator copies the fields, checks that the version
 * held still, and prefetches one task's share. The fields are separate atomics, so the version is
 * what makes them one consistent set. Everything here is a hint: a reader that meets a change just
 * returns, and attention computes the same result.
 */
#include "lm/AttentionWarm.h"

#include "lm/Attention.h"
#include "lm/Kernels.h"

#include <algorithm>

namespace corvane::lm {

// The version is loaded and stored rather than incremented atomically, so only one thread may aim
// or disarm.
void AttentionWarm::aim(const LayerKvCache& cache, int64_t first, int64_t end, int headDim, int keyHeads) {
    const uint32_t v = version_.load(std::memory_order_relaxed);
    version_.store(v + 1, std::memory_order_relaxed);
    // Keeps the field writes below from being seen ahead of the odd version.
    std::atomic_thread_fence(std::memory_order_release);
    keys_.store(reinterpret_cast<uintptr_t>(cache.keys(0)), std::memory_order_relaxed);
    values_.store(reinterpret_cast<uintptr_t>(cache.values(0)), std::memory_order_relaxed);
    first_.store(first, std::memory_order_relaxed);
    end_.store(end, std::memory_order_relaxed);
    rowBytes_.store(cache.rowSize() * int(sizeof(float)), std::memory_order_relaxed);
    capacity_.store(cache.capacity(), std::memory_order_relaxed);
    headBytes_.store(headDim * int(sizeof(float)), std::memory_order_relaxed);
    keyHeads_.store(keyHeads, std::memory_order_relaxed);
    version_.store(v + 2, std::memory_order_release);
}

// Empties the range by setting its end to its start; a loop already running sees the version move
// at its next check.
void AttentionWarm::disarm() {
    const uint32_t v = version_.load(std::memory_order_relaxed);
    version_.store(v + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    end_.store(first_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    version_.store(v + 2, std::memory_order_release);
}

void AttentionWarm::operator()(int slot, const ThreadPool::Stop& stop) const {
    const uint32_t v = version_.load(std::memory_order_acquire);
    if (v % 2)
        return;
    const uintptr_t keys = keys_.load(std::memory_order_relaxed),
                    values = values_.load(std::memory_order_relaxed);
    const int64_t first = first_.load(std::memory_order_relaxed), end = end_.load(std::memory_order_relaxed);
    const int rowBytes = rowBytes_.load(std::memory_order_relaxed),
              capacity = capacity_.load(std::memory_order_relaxed),
              headBytes = headBytes_.load(std::memory_order_relaxed),
              keyHeads = keyHeads_.load(std::memory_order_relaxed);
    // Keeps the field loads above from sliding past the second look at the version.
    std::atomic_thread_fence(std::memory_order_acquire);
    // Task slot of a one-token step: chunk slot % chunks of key head slot / chunks, in one run.
    const int64_t c0 = Attention::chunkOf(first), chunks = Attention::chunkOf(end) - c0 + 1;
    if (version_.load(std::memory_order_relaxed) != v || slot >= keyHeads * chunks || headBytes <= 0 ||
        first >= end)
        return;
    // Slots count through one key head's chunks before the next head: with 3 chunks, slot 4 is
    // head 1, second chunk.
    const uintptr_t head = uintptr_t(slot / chunks) * uintptr_t(headBytes);
    // Clips the chunk to the range: for [100, 300) slot 0 loads 100 to 127 and slot 3 loads 256 to
    // 299.
    const int64_t c = c0 + slot % chunks, from = std::max(first, c * Attention::kKeyChunk),
                  to = std::min(end, (c + 1) * Attention::kKeyChunk);
    // In the order attention reads them, keys then values, as far as the budget goes: more would only push
    // out what it reads first.
    size_t budget = kWarmBytes;
    for (const uintptr_t base : {keys, values})
        for (int64_t p = from; p < to; ++p) {
            if ((p - from) % 8 == 0 && (stop() || version_.load(std::memory_order_relaxed) != v))
                return;
            if (budget < size_t(headBytes))
                return;
            budget -= size_t(headBytes);
            // A positive capacity makes the cache a ring: at 512, position 600 is in row 88.
            const uintptr_t row = uintptr_t(capacity > 0 ? p % capacity : p) * uintptr_t(rowBytes) + head;
            for (int at = 0; at < headBytes; at += 64)
                __builtin_prefetch(reinterpret_cast<const void*>(base + row + uintptr_t(at)), 0, 2);
        }
}

} // namespace corvane::lm
