/*
 * Binds a text decoder's weights and runs token ids through it, filling key and value caches and
 * giving logits on request. The public passes cut their ids into chunks for runChunk, which embeds
 * them, takes them through runLayer layer by layer, and advances the caches once the last layer
 * that writes one is done. From there on only the rows whose logits are wanted are computed.
 * Matrix products go through matmuls, which also gives waiting threads idle work. Scratch buffers,
 * rotation tables and the trace belong to the model, so it can run only one pass at a time.
 */
#include "lm/Gemma4Model.h"

#include "lm/LmError.h"
#include "lm/MappedFile.h"

#include <algorithm>
#include <cmath>

namespace corvane::lm {

namespace {

// Where the checkpoint keeps the text decoder: converters write one of these prefixes.
constexpr const char* kTextPrefixes[] = {"language_model.model.", "model.language_model.", "model.", ""};

// The embedding table is the probe: the first prefix that has it is used for every other tensor.
std::string findPrefix(const WeightStore& store) {
    for (const char* p : kTextPrefixes)
        if (store.find(std::string(p) + "embed_tokens.weight"))
            return p;
    throw LmError("missing tensor language_model.model.embed_tokens.weight");
}

} // namespace

std::unique_ptr<Gemma4Model> Gemma4Model::load(const std::filesystem::path& folder,
                                               const RuntimeOptions& options) {
    ModelConfig config = ModelConfig::load(folder);
    auto store = WeightStore::open(folder);
    return std::make_unique<Gemma4Model>(std::move(config), std::move(store), options);
}

// Order matters at the end: unused tensors are given back only after every bind, and the rows are
// grouped last, from matrices already bound and with the pool running.
Gemma4Model::Gemma4Model(ModelConfig config, std::unique_ptr<WeightStore> store,
                         const RuntimeOptions& options)
    : config_(std::move(config)), store_(std::move(store)),
      maxChunk_(std::clamp(options.maxChunk, 1, RuntimeOptions::kMaxChunk)), pool_(options.threads) {
    // The portable kernels stand unless Best is asked for and a faster table is there; a null
    // table passes the choice on.
    kernels_ = &portableKernels();
    if (options.kernels == KernelChoice::Best) {
        if (const KernelTable* fastest = avx512Kernels())
            kernels_ = fastest;
        else if (const KernelTable* fast = avx2Kernels())
            kernels_ = fast;
    }
    // The embedding's product, at most seven per layer, and the head's.
    trace_ = std::make_unique<MatmulTrace>(*kernels_, 7 * size_t(config_.numLayers) + 2);

    const ModelConfig& c = config_;
    const std::string pre = findPrefix(*store_);
    const auto& q = c.quantization;
    const int H = c.hiddenSize, P = c.perLayerInputSize, L = c.numLayers;

    slidingRope_ = Rope(c.headDim, c.slidingRope);
    fullRope_ = Rope(c.globalHeadDim, c.fullRope);
    embedTokens_ = bindWeight(*store_, pre + "embed_tokens", c.vocabSize, H, q);
    // runChunk uses the embedding matrix as the output head, so there is no place for a separate
    // one.
    if (!c.tieWordEmbeddings)
        throw LmError("config.json: untied output heads are not supported");
    if (P > 0) {
        embedPerLayer_ =
            bindWeight(*store_, pre + "embed_tokens_per_layer", c.vocabSizePerLayerInput, L * P, q);
        // One row per token is gathered from this 1.4 GB table: read-ahead and large pages would bring in
        // and map far more of it than is read.
        if (embedPerLayer_.quantized) {
            // Bytes taken by the scales; the biases are advised with the same size.
            const size_t params =
                size_t(embedPerLayer_.rows) * embedPerLayer_.groups() * dtypeSize(embedPerLayer_.scaleType);
            adviseScattered(embedPerLayer_.codes, size_t(embedPerLayer_.rows) * embedPerLayer_.rowBytes);
            adviseScattered(embedPerLayer_.scales, params);
            adviseScattered(embedPerLayer_.biases, params);
        } else {
            adviseScattered(embedPerLayer_.dense, embedPerLayer_.byteSize());
        }
        perLayerProjection_ = bindWeight(*store_, pre + "per_layer_model_projection", L * P, H, q);
        perLayerProjectionNorm_ = loadVector(*store_, pre + "per_layer_projection_norm.weight", P);
    }
    finalNorm_ = loadVector(*store_, pre + "norm.weight", H);
    // Rounded through bf16, which moves the factor: a hidden size of 2560 gives 50.596, which
    // becomes 50.5.
    embedScale_ = bf16ToFloat(floatToBf16(std::sqrt(float(H))));

    layers_.resize(size_t(L));
    for (int i = 0; i < L; ++i) {
        Layer& l = layers_[size_t(i)];
        const std::string lp = pre + "layers." + std::to_string(i) + ".";
        l.kind = c.layerTypes[size_t(i)];
        l.headDim = c.headDimOf(i);
        // The layer whose cache this one reads. A layer that reads another's binds no key or value
        // weights, and its k and v stay empty.
        l.kvSource = c.kvSourceLayer(i);
        l.ownsKv = l.kvSource == i;
        const int D = l.headDim, F = c.intermediateSizeOf(i);
        l.q = bindWeight(*store_, lp + "self_attn.q_proj", c.numHeads * D, H, q);
        if (l.ownsKv) {
            l.k = bindWeight(*store_, lp + "self_attn.k_proj", c.numKvHeads * D, H, q);
            l.v = bindWeight(*store_, lp + "self_attn.v_proj", c.numKvHeads * D, H, q);
            l.kNorm = loadVector(*store_, lp + "self_attn.k_norm.weight", D);
        }
        l.o = bindWeight(*store_, lp + "self_attn.o_proj", H, c.numHeads * D, q);
        l.qNorm = loadVector(*store_, lp + "self_attn.q_norm.weight", D);
        l.gate = bindWeight(*store_, lp + "mlp.gate_proj", F, H, q);
        l.up = bindWeight(*store_, lp + "mlp.up_proj", F, H, q);
        l.down = bindWeight(*store_, lp + "mlp.down_proj", H, F, q);
        l.inputNorm = loadVector(*store_, lp + "input_layernorm.weight", H);
        l.postAttentionNorm = loadVector(*store_, lp + "post_attention_layernorm.weight", H);
        l.preFeedforwardNorm = loadVector(*store_, lp + "pre_feedforward_layernorm.weight", H);
        l.postFeedforwardNorm = loadVector(*store_, lp + "post_feedforward_layernorm.weight", H);
        if (P > 0) {
            l.pleGate = bindWeight(*store_, lp + "per_layer_input_gate", P, H, q);
            l.pleProjection = bindWeight(*store_, lp + "per_layer_projection", H, P, q);
            l.postPleNorm = loadVector(*store_, lp + "post_per_layer_input_norm.weight", H);
        }
        l.scalar = loadVector(*store_, lp + "layer_scalar", 1)[0];
    }
    // Everything the text decoder did not bind (about 0.95 GB of vision and audio towers in the real
    // checkpoint) is given back unread.
    store_->forgetUnused();
    // The portable kernels go on reading the mapped rows, so nothing is regrouped for them.
    if (kernels_ != &portableKernels())
        groupRows();
}

void Gemma4Model::groupRows() {
    // The x86 kernels read the matrices' products from row groups: the mapped rows are then read again only
    // where the embedding gathers them, and go back to the page cache.
    std::vector<WeightMatrix*> matrices{&embedTokens_, &perLayerProjection_};
    for (Layer& l : layers_)
        for (WeightMatrix* m :
             {&l.q, &l.k, &l.v, &l.o, &l.gate, &l.up, &l.down, &l.pleGate, &l.pleProjection})
            matrices.push_back(m);
    for (WeightMatrix* m : matrices) {
        // A matrix that does not fit is left as it was bound, with its pages kept.
        if (!RowGroups::fits(*m))
            continue;
        // The groups must be built before the pages go back, or the rows just dropped would have
        // to be read in again.
        rowGroups_.add(*m, pool_);
        giveBackPages(m->codes, size_t(m->rows) * m->rowBytes);
        // Counts two bytes a value: 100 rows of 40 groups make 8000 bytes of scales, and as many
        // of biases.
        const size_t params = size_t(m->rows) * size_t(m->groups()) * 2;
        giveBackPages(m->scales, params);
        giveBackPages(m->biases, params);
    }
}

// Sums the matrices that products read in full. The per-layer embedding table is left out, since a
// token gathers one row of it, and so are the norm vectors. The token embedding counts once, for
// its use as the head.
size_t Gemma4Model::weightBytesPerToken() const {
    size_t n = embedTokens_.byteSize() + perLayerProjection_.byteSize();
    for (const Layer& l : layers_)
        for (const WeightMatrix* m :
             {&l.q, &l.k, &l.v, &l.o, &l.gate, &l.up, &l.down, &l.pleGate, &l.pleProjection})
            n += m->rows ? m->byteSize() : 0;
    return n;
}

void Gemma4Model::forward(std::span<const int32_t> ids, KvCaches& caches) {
    // At least 1, as a step of zero would never end the loop. With chunks of 256, 1000 ids run as
    // 256, 256, 256 and 232.
    const size_t step = size_t(std::max(1, caches.maxChunk()));
    for (size_t i = 0; i < ids.size(); i += step)
        runChunk(ids.subspan(i, std::min(step, ids.size() - i)), caches, Logits::None, nullptr);
}

std::vector<float> Gemma4Model::forwardLogits(std::span<const int32_t> ids, KvCaches& caches) {
    if (ids.empty())
        throw LmError("a forward pass needs at least one token");
    std::vector<float> logits;
    const size_t step = size_t(std::max(1, caches.maxChunk()));
    for (size_t i = 0; i < ids.size(); i += step) {
        const size_t n = std::min(step, ids.size() - i);
        // Only the chunk that reaches the end of the ids asks for logits; the earlier ones just
        // fill the caches.
        runChunk(ids.subspan(i, n), caches, i + n == ids.size() ? Logits::Last : Logits::None, &logits);
    }
    return logits;
}

// Gives one row of vocabulary size per id, in order. `reuse` lends its storage to the result, so a
// caller that moves its old vector in can avoid an allocation. The ids must fit one chunk, because
// runChunk sizes the result for its own rows alone.
std::vector<float> Gemma4Model::forwardEvery(std::span<const int32_t> ids, KvCaches& caches,
                                             std::vector<float> reuse) {
    if (ids.empty())
        throw LmError("a forward pass needs at least one token");
    if (int(ids.size()) > caches.maxChunk())
        throw LmError("caches hold chunks of at most " + std::to_string(caches.maxChunk()) + " tokens");
    runChunk(ids, caches, Logits::Every, &reuse);
    return reuse;
}

// Divides each row, in place, by its root mean square, then multiplies by `weight` unless that is
// null. The additions run in an order set by `dim` alone, so a row comes out the same whatever the
// row count or the threads.
void Gemma4Model::rmsNorm(float* x, int rows, int dim, const float* weight) {
    const float eps = float(config_.rmsNormEps);
    auto one = [&](int r) {
        float* v = x + size_t(r) * dim;
        // Four running sums, so the additions need not wait on each other.
        double s4[4] = {0, 0, 0, 0};
        int i = 0;
        for (; i + 4 <= dim; i += 4)
            for (int j = 0; j < 4; ++j)
                s4[j] += double(v[i + j]) * v[i + j];
        double ss = (s4[0] + s4[1]) + (s4[2] + s4[3]);
        for (; i < dim; ++i)
            ss += double(v[i]) * v[i];
        // For the row (3, 4) the sum is 25, the mean 12.5 and inv about 0.283, giving (0.849,
        // 1.131) before the weight. A positive epsilon keeps an all-zero row from dividing by
        // zero.
        const float inv = float(1.0 / std::sqrt(ss / dim + eps));
        if (weight)
            for (int k = 0; k < dim; ++k)
                v[k] = v[k] * inv * weight[k];
        else
            for (int k = 0; k < dim; ++k)
                v[k] *= inv;
    };
    // A few rows are worth a parallel loop from about 8K values on.
    if (rows * dim < 8192 || rows < 2) {
        for (int r = 0; r < rows; ++r)
            one(r);
        return;
    }
    const int tasks = std::min(rows, pool_.size() * 4);
    pool_.parallelFor(tasks, [&](int t) {
        // Neighbouring tasks share their bounds, so each row is done exactly once: 10 rows in 4
        // tasks split at 0, 2, 5, 7 and 10. The product is 64-bit so that it cannot overflow.
        for (int r = int(int64_t(rows) * t / tasks); r < int(int64_t(rows) * (t + 1) / tasks); ++r)
            one(r);
    });
}

// Fills h with one scaled embedding per token and, when the model has per-layer inputs, ple with
// numLayers slices of P values per token. The projection reads h, so h must be complete and scaled
// first.
void Gemma4Model::embed(std::span<const int32_t> ids, float* h, float* ple) {
    const ModelConfig& c = config_;
    const int H = c.hiddenSize, P = c.perLayerInputSize, LP = c.numLayers * c.perLayerInputSize;
    const int n = int(ids.size());
    for (int t = 0; t < n; ++t) {
        float* ht = h + size_t(t) * H;
        embedTokens_.dequantRow(ids[size_t(t)], ht);
        for (int i = 0; i < H; ++i)
            ht[i] *= embedScale_;
    }
    if (P == 0)
        return;
    // Context part: a projection of the scaled embedding, normalised per layer.
    matmuls({{&perLayerProjection_, ple}}, h, n);
    const float contextScale = 1.0f / std::sqrt(float(H));
    for (size_t i = 0; i < size_t(n) * LP; ++i)
        ple[i] *= contextScale;
    // Each layer's slice counts as a row of its own, so the layers are normalised apart but with
    // the same weight.
    rmsNorm(ple, n * c.numLayers, P, perLayerProjectionNorm_.data());
    // Token part: one gathered row of the per-layer table.
    std::vector<float> token(static_cast<size_t>(LP));
    const float tokenScale = std::sqrt(float(P));
    // Adding two parts of like size and scaling by 1/sqrt(2) keeps the sum near the size of
    // either, if they are unrelated.
    const float mix = float(1.0 / std::sqrt(2.0));
    for (int t = 0; t < n; ++t) {
        embedPerLayer_.dequantRow(ids[size_t(t)], token.data());
        float* pt = ple + size_t(t) * LP;
        for (int i = 0; i < LP; ++i)
            pt[i] = (pt[i] + token[size_t(i)] * tokenScale) * mix;
    }
}

// All checks come before the first write, so ids or caches that are refused leave the caches as
// they were. `result` may be null only when no logits are asked for.
void Gemma4Model::runChunk(std::span<const int32_t> ids, KvCaches& caches, Logits logits,
                           std::vector<float>* result) {
    const ModelConfig& c = config_;
    const int n = int(ids.size());
    if (n == 0)
        return;
    // Tested only when the layer counts agree, so that caches of another model get the message
    // further down.
    if (caches.layerCount() == c.numLayers && caches.maxChunk() < n)
        throw LmError("caches hold chunks of at most " + std::to_string(caches.maxChunk()) + " tokens");
    // An id indexes both the token table and the per-layer table, so it must lie within the
    // smaller of the two.
    for (int32_t id : ids)
        if (id < 0 || id >= c.vocabSize || id >= c.vocabSizePerLayerInput)
            throw LmError("token id " + std::to_string(id) + " is outside the vocabulary");
    if (caches.layerCount() != c.numLayers)
        throw LmError("caches were made for another model");
    const int H = c.hiddenSize, LP = c.numLayers * c.perLayerInputSize;
    const int64_t p0 = caches.position();
    std::vector<float> h(size_t(n) * H), ple(size_t(n) * std::max(LP, 1));
    trace_->begin(n == 1 && logits != Logits::None, pool_.size());
    embed(ids, h.data(), ple.data());
    // Lets runLayer find a row's angles by position even when it is handed only the chunk's last
    // row.
    ropeTables_.first = p0;
    const size_t slidingStride = 2 * size_t(slidingRope_.rotatedPairs()),
                 fullStride = 2 * size_t(fullRope_.rotatedPairs());
    ropeTables_.sliding.resize(size_t(n) * slidingStride);
    ropeTables_.full.resize(size_t(n) * fullStride);
    auto angles = [&](int t0, int t1) {
        for (int t = t0; t < t1; ++t) {
            slidingRope_.angles(p0 + t, ropeTables_.sliding.data() + size_t(t) * slidingStride);
            fullRope_.angles(p0 + t, ropeTables_.full.data() + size_t(t) * fullStride);
        }
    };
    if (n < 8) {
        angles(0, n);
    } else {
        const int tasks = std::min(n, pool_.size() * 4);
        pool_.parallelFor(tasks, [&](int t) { angles(n * t / tasks, n * (t + 1) / tasks); });
    }

    // Everything after the last layer that writes a cache serves only the logits. For the last position's
    // alone, that is the KV-shared layers and that layer's own output for one row; for every position's, the
    // whole stack for every row.
    const int first = c.firstSharedLayer();
    const bool every = logits == Logits::Every;
    const int rows = every ? n : 1;
    // For the last position alone, the work goes on in place in h's last row: with p0 = 100 and n
    // = 8 that is row 7, at position q0 = 107.
    float* out0 = every ? h.data() : h.data() + size_t(n - 1) * H;
    const float* ple0 = every ? ple.data() : ple.data() + size_t(n - 1) * LP;
    const int64_t q0 = p0 + n - rows;
    // Stops one short of the last layer that writes a cache: if sharing starts at layer 20, this
    // runs 0 to 18 and layer 19 is handled below.
    for (int i = 0; i + 1 < first; ++i)
        runLayer(i, h.data(), n, p0, ple.data(), LP, caches);
    if (every) {
        runLayer(first - 1, h.data(), n, p0, ple.data(), LP, caches);
    } else {
        // Writes keys and values for all n rows but leaves h alone, so the next call still finds
        // this layer's input in out0. Split like this, the layer takes seven products: one here
        // and up to six there.
        runLayer(first - 1, h.data(), n, p0, ple.data(), LP, caches, LayerPart::KvOnly);
        if (logits == Logits::Last)
            runLayer(first - 1, out0, 1, q0, ple0, LP, caches, LayerPart::SkipKv);
    }
    // Every cache has its n new rows by now. The layers below only read them, and take their
    // position from q0, not from the caches.
    caches.advance(n);
    if (logits == Logits::None)
        return;

    for (int i = first; i < c.numLayers; ++i)
        runLayer(i, out0, rows, q0, ple0, LP, caches);
    rmsNorm(out0, rows, H, finalNorm_.data());
    const size_t V = size_t(c.vocabSize);
    result->resize(size_t(rows) * V);
    // The soft cap goes with the rows of the head each task has just computed, while they are in cache.
    const float cap = float(c.finalLogitSoftcap);
    float* out = result->data();
    const RowsDone capRows = [&](int r0, int r1) {
        // r0 to r1 are vocabulary entries and t is a position, so each task caps its own slice of
        // every row. A cap of zero or less turns this off.
        if (cap > 0)
            for (int t = 0; t < rows; ++t)
                kernels_->softcap(out + size_t(t) * V + r0, r1 - r0, cap);
    };
    matmuls({{&embedTokens_, out}}, out0, rows, &capRows);
    trace_->end();
}

// The trace must hear of each product in the order it runs, as it answers with the idle work to go
// with it; `before` is the work to do ahead of that. With `done`, finished output rows are handed
// to the callback by the task that computed them.
void Gemma4Model::matmuls(std::initializer_list<MatmulTarget> targets, const float* x, int n,
                          const RowsDone* done, const ThreadPool::Idle* before) {
    const ThreadPool::Idle* then = trace_->next(MatmulPlan(targets, n, done != nullptr), before);
    if (done)
        matmulLockstep(*kernels_, targets, x, n, pool_, *done, then);
    else
        matmulShared(*kernels_, targets, x, n, pool_, then);
}

// Updates x in place: attention, the feed-forward block and the per-layer input are each added to
// it, then the whole is scaled. KvOnly returns once the cache is written, with x untouched; SkipKv
// needs the cache rows of these positions written by an earlier call. p0 is the position of x's
// first row, which need not be the chunk's first.
void Gemma4Model::runLayer(int index, float* x, int rows, int64_t p0, const float* ple, int pleStride,
                           KvCaches& caches, LayerPart part) {
    const ModelConfig& c = config_;
    const Layer& l = layers_[size_t(index)];
    const KernelTable& k = *kernels_;
    const int H = c.hiddenSize, D = l.headDim, nh = c.numHeads, nkv = c.numKvHeads;
    const int P = c.perLayerInputSize;
    const Rope& rope = this->rope(l.kind);

    LayerScratch& s = scratch_;
    std::vector<float>& xn = s.xn;
    // A copy, because rmsNorm works in place and x itself is needed for the sum after attention.
    xn.assign(x, x + size_t(rows) * H);
    rmsNorm(xn.data(), rows, H, l.inputNorm.data());

    const bool writeKv = l.ownsKv && part != LayerPart::SkipKv;
    const bool wantQ = part != LayerPart::KvOnly;
    std::vector<float>&q = s.q, &kv = s.k, &vv = s.v;
    q.resize(wantQ ? size_t(rows) * nh * D : 0);
    kv.resize(writeKv ? size_t(rows) * nkv * D : 0);
    vv.resize(kv.size());
    // A one-token step's attention reads every cached position cold: the threads that wait on the query's
    // product load them (all but this position, written after it).
    const bool warm = rows == 1 && wantQ;
    // With a window of 512 and p0 = 1000 this covers 489 to 999: 511 cached rows, the query's own
    // position being the 512th.
    if (warm)
        attentionWarm_.aim(caches.layer(l.kvSource), Attention::firstVisible(window(l), p0), p0, D, nkv);
    const ThreadPool::Idle* before = warm ? &warmAttention_ : nullptr;
    // Queries, keys and values are products of the same input, so those wanted go out in a single
    // call.
    if (writeKv && wantQ)
        matmuls({{&l.q, q.data()}, {&l.k, kv.data()}, {&l.v, vv.data()}}, xn.data(), rows, nullptr, before);
    else if (writeKv)
        matmuls({{&l.k, kv.data()}, {&l.v, vv.data()}}, xn.data(), rows);
    else
        matmuls({{&l.q, q.data()}}, xn.data(), rows, nullptr, before);

    LayerKvCache* cache = nullptr;
    if (writeKv) {
        // Keys and values are normalised head by head; only the keys have a learned weight.
        rmsNorm(kv.data(), rows * nkv, D, l.kNorm.data());
        rmsNorm(vv.data(), rows * nkv, D, nullptr);
        cache = &caches.layer(index);
        // Room is made before the tasks below take addresses in the cache and write to it from
        // several threads.
        cache->reserve(p0 + rows);
    }
    if (wantQ)
        rmsNorm(q.data(), rows * nh, D, l.qNorm.data());
    // Rotations per row, with the chunk's precomputed angles, and the cache writes, spread over the pool for
    // a chunk.
    const size_t angleStride = 2 * size_t(rope.rotatedPairs());
    // Offset from the chunk's first position: a call for position 107 in a chunk that began at 100
    // starts 7 strides in.
    const float* angles = (l.kind == LayerKind::Full ? ropeTables_.full : ropeTables_.sliding).data() +
                          size_t(p0 - ropeTables_.first) * angleStride;
    // Keys are rotated before they are stored, so later queries use them as they are; values are
    // stored unrotated. Each row has its own place in every buffer, so tasks need no locking.
    auto place = [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const float* a = angles + size_t(r) * angleStride;
            if (cache) {
                rope.rotate(kv.data() + size_t(r) * nkv * D, nkv, a);
                std::copy_n(kv.data() + size_t(r) * nkv * D, nkv * D, cache->keys(p0 + r));
                std::copy_n(vv.data() + size_t(r) * nkv * D, nkv * D, cache->values(p0 + r));
            }
            if (wantQ)
                rope.rotate(q.data() + size_t(r) * nh * D, nh, a);
        }
    };
    if (rows < 8) {
        place(0, rows);
    } else {
        const int tasks = std::min(rows, pool_.size() * 4);
        pool_.parallelFor(tasks, [&](int t) { place(rows * t / tasks, rows * (t + 1) / tasks); });
    }
    if (!wantQ)
        return;

    std::vector<float>& att = s.att;
    att.resize(size_t(rows) * nh * D);
    if (warm)
        attentionWarm_.disarm();
    // The cache is the source layer's, which may be an earlier layer's. The rows placed above must
    // already be in it, since a query also sees its own position.
    attention_(k, pool_, {D, nh, nkv, window(l)}, caches.layer(l.kvSource), q.data(), rows, p0, att.data());
    std::vector<float>& a = s.a;
    a.resize(size_t(rows) * H);
    matmuls({{&l.o, a.data()}}, att.data(), rows);
    rmsNorm(a.data(), rows, H, l.postAttentionNorm.data());
    for (size_t i = 0; i < a.size(); ++i)
        x[i] += a[i];

    const int F = l.gate.rows;
    // x now includes the attention output; xn is refilled from it for the feed-forward block.
    std::copy_n(x, size_t(rows) * H, xn.data());
    rmsNorm(xn.data(), rows, H, l.preFeedforwardNorm.data());
    std::vector<float>&g = s.g, &u = s.u;
    g.resize(size_t(rows) * F);
    u.resize(size_t(rows) * F);
    // Gate and up in step, so each task applies the activation to its own rows.
    const RowsDone activate = [&](int r0, int r1) {
        // r0 to r1 are hidden units, taken for every row; the product replaces the gate values,
        // which the down projection then reads.
        for (int t = 0; t < rows; ++t) {
            const size_t o = size_t(t) * F + r0;
            k.geluMul(g.data() + o, u.data() + o, g.data() + o, r1 - r0);
        }
    };
    matmuls({{&l.gate, g.data()}, {&l.up, u.data()}}, xn.data(), rows, &activate);
    matmuls({{&l.down, a.data()}}, g.data(), rows);
    rmsNorm(a.data(), rows, H, l.postFeedforwardNorm.data());
    for (size_t i = 0; i < a.size(); ++i)
        x[i] += a[i];

    if (P > 0) {
        std::vector<float>& pg = s.pg;
        pg.resize(size_t(rows) * P);
        // The gate reads x as it stands after the feed-forward sum, with no norm ahead of it.
        matmuls({{&l.pleGate, pg.data()}}, x, rows);
        for (int r = 0; r < rows; ++r) {
            float* row = pg.data() + size_t(r) * P;
            // Picks this layer's slice from the token's row: with P = 256, layer 3 takes values
            // 768 to 1023. The stride spans all layers' slices.
            k.geluMul(row, ple + size_t(r) * pleStride + size_t(index) * P, row, P);
        }
        matmuls({{&l.pleProjection, a.data()}}, pg.data(), rows);
        rmsNorm(a.data(), rows, H, l.postPleNorm.data());
        for (size_t i = 0; i < a.size(); ++i)
            x[i] += a[i];
    }
    // Scales the running sum as a whole, the input carried through from earlier layers included.
    for (size_t i = 0; i < size_t(rows) * H; ++i)
        x[i] *= l.scalar;
}

} // namespace corvane::lm
