#pragma once

#include "lm/ModelConfig.h"

#include <cstdint>
#include <vector>

namespace corvane::lm {

// Keys and values of one attention layer, fp32, laid out [slot][kvHead][headDim].
// A full layer keeps every position (slot = position); a sliding layer keeps a ring of `capacity` slots
// (slot = position % capacity), large enough that a chunk written before its queries attend never
// overwrites a key one of those queries still needs. Storage grows with the positions written, up to
// the ring's capacity.
class LayerKvCache {
public:
    LayerKvCache() = default;
    LayerKvCache(int kvHeads, int headDim, int ringCapacity /* 0 = keep everything */);

    bool empty() const { return rowSize_ == 0; }
    bool isRing() const { return capacity_ > 0; }
    int capacity() const { return capacity_; }
    int rowSize() const { return rowSize_; } // kvHeads * headDim

    // Makes room for positions below `end`.
    void reserve(int64_t end);
    float* keys(int64_t position) { return k_.data() + slot(position) * size_t(rowSize_); }
    float* values(int64_t position) { return v_.data() + slot(position) * size_t(rowSize_); }
    const float* keys(int64_t position) const { return k_.data() + slot(position) * size_t(rowSize_); }
    const float* values(int64_t position) const { return v_.data() + slot(position) * size_t(rowSize_); }
    size_t byteSize() const { return (k_.size() + v_.size()) * sizeof(float); }

private:
    size_t slot(int64_t position) const { return size_t(capacity_ > 0 ? position % capacity_ : position); }
    int rowSize_ = 0;
    int capacity_ = 0;
    std::vector<float> k_, v_;
};

// The caches of a whole model for one sequence: one per layer that owns keys and values (KV-shared layers
// have an empty one), and the number of positions already written. A plain value: copying it copies every
// array, so a copy never shares storage with its original. Owned by one request at a time.
class KvCaches {
public:
    KvCaches() = default;
    KvCaches(const ModelConfig& config, int maxChunk);

    int64_t position() const { return position_; }
    int maxChunk() const { return maxChunk_; }
    void advance(int64_t n) { position_ += n; }
    // Forgets the positions from `position` on, as if they had never been written: the drafts a verifying
    // pass rejected. At most maxChunk() positions back, so that no ring has overwritten a key that a later
    // query still sees (a ring holds the window plus a chunk).
    void rollBack(int64_t position);
    int layerCount() const { return int(layers_.size()); }
    LayerKvCache& layer(int i) { return layers_[i]; }
    const LayerKvCache& layer(int i) const { return layers_[i]; }
    KvCaches copy() const { return *this; }
    size_t byteSize() const;

private:
    int64_t position_ = 0;
    int maxChunk_ = 0;
    std::vector<LayerKvCache> layers_;
};

} // namespace corvane::lm
