#pragma once

#include "lm/Attention.h"
#include "lm/AttentionWarm.h"
#include "lm/Kernels.h"
#include "lm/KvCache.h"
#include "lm/MatmulTrace.h"
#include "lm/ModelConfig.h"
#include "lm/Quant.h"
#include "lm/Rope.h"
#include "lm/RowGroups.h"
#include "lm/Safetensors.h"
#include "lm/ThreadPool.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace corvane::lm {

enum class KernelChoice {
    Best,     // the fastest table this CPU runs
    Portable, // the plain path that defines the results
};

struct RuntimeOptions {
    int threads = 0; // 0: one per CPU the process may run on
    KernelChoice kernels = KernelChoice::Best;
    // Largest number of tokens one pass processes at once; longer inputs are split. Sliding caches hold
    // the window plus this many positions. At most kMaxChunk.
    int maxChunk = 512;
    static constexpr int kMaxChunk = 4096;
};

// The Gemma 4 text decoder over a memory-mapped MLX checkpoint. Weights are immutable after load;
// the thread pool and scratch buffers are used by one forward pass at a time, so a model must only be
// driven from inside its container's exclusive section (or from one thread in tests).
class Gemma4Model {
public:
    // Loads config.json and the safetensors shards of `folder`. Throws LmError.
    static std::unique_ptr<Gemma4Model> load(const std::filesystem::path& folder,
                                             const RuntimeOptions& options = {});
    Gemma4Model(ModelConfig config, std::unique_ptr<WeightStore> store, const RuntimeOptions& options);

    const ModelConfig& config() const { return config_; }
    const KernelTable& kernels() const { return *kernels_; }
    int threadCount() const { return pool_.size(); }
    // The threads its passes run on, for other work between passes (the benchmark's bandwidth passes, so
    // that both see the same cores); never during one.
    ThreadPool& pool() { return pool_; }
    const Rope& rope(LayerKind kind) const { return kind == LayerKind::Full ? fullRope_ : slidingRope_; }
    // Bytes of weights streamed to decode one token (every matrix once, the head included).
    size_t weightBytesPerToken() const;
    size_t fileBytes() const { return store_->totalFileBytes(); }

    int maxChunk() const { return maxChunk_; }
    KvCaches newCaches() const { return KvCaches(config_, maxChunk_); }

    // Feeds `ids` at the caches' next positions. Only fills the caches: the KV-shared layers, which write
    // nothing, are skipped. Throws LmError for an id outside the vocabulary.
    void forward(std::span<const int32_t> ids, KvCaches& caches);
    // Same, and returns the soft-capped logits of the last position.
    std::vector<float> forwardLogits(std::span<const int32_t> ids, KvCaches& caches);
    // Same for at most maxChunk() ids in one pass, every layer run for every one of them, and returns the
    // logits of every position ([ids][vocabulary]): the verification of drafted tokens. Each position's
    // logits are bit for bit those a one-token step, or any chunking, gives it. The logits go into `reuse`'s
    // storage: a caller that hands back the last pass's result spares zeroing megabytes in every pass.
    std::vector<float> forwardEvery(std::span<const int32_t> ids, KvCaches& caches,
                                    std::vector<float> reuse = {});

private:
    struct Layer {
        LayerKind kind = LayerKind::Sliding;
        int headDim = 0;
        int kvSource = 0;
        bool ownsKv = true;
        WeightMatrix q, k, v, o, gate, up, down, pleGate, pleProjection;
        std::vector<float> inputNorm, postAttentionNorm, preFeedforwardNorm, postFeedforwardNorm, postPleNorm;
        std::vector<float> qNorm, kNorm;
        float scalar = 1.0f;
    };

    enum class Logits { None, Last, Every };
    void runChunk(std::span<const int32_t> ids, KvCaches& caches, Logits logits, std::vector<float>* result);
    // Lays the 4-bit matrices out in row groups for the x86 kernels.
    void groupRows();
    void embed(std::span<const int32_t> ids, float* h, float* ple);
    enum class LayerPart {
        All,    // write keys and values, then compute the layer's output
        KvOnly, // only write keys and values
        SkipKv, // only the output; keys and values are already written
    };
    void runLayer(int index, float* x, int rows, int64_t firstPosition, const float* ple, int pleStride,
                  KvCaches& caches, LayerPart part = LayerPart::All);
    void rmsNorm(float* x, int rows, int dim, const float* weight);
    // The step's matrix products, through the trace; `done` makes them go in step, and `before` is idle
    // work for the threads they leave waiting (see MatmulTrace::next).
    void matmuls(std::initializer_list<MatmulTarget> targets, const float* x, int n,
                 const RowsDone* done = nullptr, const ThreadPool::Idle* before = nullptr);
    // How many positions a query sees in `layer`, its own included; 0 for all.
    int64_t window(const Layer& layer) const {
        return layer.kind == LayerKind::Sliding ? config_.slidingWindow : 0;
    }

    ModelConfig config_;
    std::unique_ptr<WeightStore> store_;
    const KernelTable* kernels_ = nullptr;
    std::unique_ptr<MatmulTrace> trace_;
    Rope slidingRope_, fullRope_;
    WeightMatrix embedTokens_, embedPerLayer_, perLayerProjection_;
    std::vector<float> perLayerProjectionNorm_, finalNorm_;
    std::vector<Layer> layers_;
    float embedScale_ = 1.0f;
    int maxChunk_ = 512;
    // Per-layer buffers, kept between layers and passes: a 512-token chunk needs tens of megabytes, which
    // fresh vectors would fault in and zero for every layer.
    struct LayerScratch {
        std::vector<float> xn, q, k, v, att, a, g, u, pg;
    } scratch_;
    // Rotary angles of the current chunk's positions from `first` on, per layer kind ([position][cosines,
    // sines]): computed once per chunk instead of once per layer.
    struct RopeTables {
        int64_t first = 0;
        std::vector<float> sliding, full;
    } ropeTables_;
    Attention attention_; // with its scratch for partials, kept between layers and passes
    // The next one-token attention's keys and values, loaded by the threads that wait on its query's
    // product: idle work, so it lives as long as the pool.
    AttentionWarm attentionWarm_;
    const ThreadPool::Idle warmAttention_ = [this](int slot, const ThreadPool::Stop& stop) {
        attentionWarm_(slot, stop);
    };
    // The 4-bit matrices in row groups, for the x86 kernels; empty on the portable path.
    RowGroups rowGroups_;
    // Last, so that it goes first: its workers may be running the trace's idle work, which reads the weights.
    ThreadPool pool_;
};

} // namespace corvane::lm
