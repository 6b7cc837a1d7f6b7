#include "lm/KvCache.h"

#include <algorithm>

namespace corvane::lm {

LayerKvCache::LayerKvCache(int kvHeads, int headDim, int ringCapacity)
    : rowSize_(kvHeads * headDim), capacity_(ringCapacity) {
    if (capacity_ > 0) {
        k_.assign(size_t(capacity_) * rowSize_, 0.0f);
        v_.assign(size_t(capacity_) * rowSize_, 0.0f);
    }
}

void LayerKvCache::reserve(int64_t end) {
    if (capacity_ > 0)
        return;
    size_t need = size_t(end) * rowSize_;
    if (k_.size() >= need)
        return;
    size_t grown = std::max(need, k_.size() * 3 / 2);
    k_.reserve(grown);
    v_.reserve(grown);
    k_.resize(need);
    v_.resize(need);
}

KvCaches::KvCaches(const ModelConfig& config, int maxChunk) : maxChunk_(maxChunk) {
    layers_.resize(size_t(config.numLayers));
    for (int i = 0; i < config.firstSharedLayer(); ++i) {
        int ring = config.layerTypes[i] == LayerKind::Sliding ? config.slidingWindow + maxChunk : 0;
        layers_[i] = LayerKvCache(config.numKvHeads, config.headDimOf(i), ring);
    }
}

size_t KvCaches::byteSize() const {
    size_t n = 0;
    for (const auto& l : layers_)
        n += l.byteSize();
    return n;
}

} // namespace corvane::lm
