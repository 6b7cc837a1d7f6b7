#include "lm/KvCache.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace corvane::lm {

LayerKvCache::LayerKvCache(int kvHeads, int headDim, int ringCapacity)
    : rowSize_(kvHeads * headDim), capacity_(ringCapacity) {}

void LayerKvCache::reserve(int64_t end) {
    // A ring grows like a full cache until it holds `capacity_` slots: below that, slot = position, so the
    // rows already written stay where they are. A wide window costs only what the sequence uses.
    if (capacity_ > 0)
        end = std::min<int64_t>(end, capacity_);
    const size_t need = size_t(end) * size_t(rowSize_);
    if (k_.size() >= need)
        return;
    // Grown from the capacity, not the size: decode adds one position at a time, and each must not move
    // (copy) the whole cache.
    if (need > k_.capacity()) {
        size_t grown = std::max(need, k_.capacity() * 3 / 2);
        if (capacity_ > 0)
            grown = std::min(grown, size_t(capacity_) * size_t(rowSize_));
        k_.reserve(grown);
        v_.reserve(grown);
    }
    k_.resize(need);
    v_.resize(need);
}

KvCaches::KvCaches(const ModelConfig& config, int maxChunk) : maxChunk_(maxChunk) {
    layers_.resize(size_t(config.numLayers));
    for (int i = 0; i < config.firstSharedLayer(); ++i) {
        // Both bounded by parsing and by the model: the sum fits an int.
        const int ring = config.layerTypes[i] == LayerKind::Sliding ? config.slidingWindow + maxChunk : 0;
        layers_[i] = LayerKvCache(config.numKvHeads, config.headDimOf(i), ring);
    }
}

void KvCaches::rollBack(int64_t position) {
    if (position > position_ || position < 0 || position_ - position > maxChunk_)
        throw std::invalid_argument("caches cannot roll back to position " + std::to_string(position));
    position_ = position;
}

size_t KvCaches::byteSize() const {
    size_t n = 0;
    for (const auto& l : layers_)
        n += l.byteSize();
    return n;
}

} // namespace corvane::lm
