/*
 * Turns the text of config.json into a ModelConfig, or throws when a value is malformed or
 * unsupported. Parsing checks fields one by one as it reads them, then the rules that tie them
 * together, and last the products that sizes are computed from. The order of the reads matters:
 * num_hidden_layers bounds the count of shared layers, vocab_size bounds the token ids, and the
 * quantisation defaults seed the overrides. The finished configuration then answers which layer
 * holds a layer's keys and values, and how a module is quantised.
 */
#include "lm/ModelConfig.h"

#include "lm/Json.h"
#include "lm/LmError.h"
#include "lm/MappedFile.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane::lm {

namespace {

[[noreturn]] void fail(const std::string& why) {
    throw LmError("config.json: " + why);
}

// The largest values config.json may give. Real checkpoints stay far below them; with them every size the
// runtime computes from the configuration fits in 32 bits, and a hostile file is refused up front instead
// of wrapping around or asking for memory no machine has.
constexpr int64_t kMaxWidth = 1 << 16;        // hidden_size, hidden_size_per_layer_input
constexpr int64_t kMaxLayers = 1 << 10;       // num_hidden_layers
constexpr int64_t kMaxIntermediate = 1 << 18; // intermediate_size (twice that for a double-wide MLP)
constexpr int64_t kMaxHeads = 1 << 10;        // num_attention_heads, num_key_value_heads
constexpr int64_t kMaxHeadDim = 1 << 13;      // head_dim, global_head_dim
constexpr int64_t kMaxWindow = 1 << 20;       // sliding_window, in positions
constexpr int64_t kMaxVocab = 1 << 24;        // vocab_size, vocab_size_per_layer_input
// Products.
constexpr int64_t kMaxAttentionWidth = 1 << 18; // heads x head size
constexpr int64_t kMaxPerLayerWidth = 1 << 18;  // layers x per-layer input size
// Too large for an int, so the shift starts from a 64-bit 1; the products compared with it are
// widened before they are multiplied.
constexpr int64_t kMaxTensorElements = int64_t(1) << 33;
constexpr int64_t kMaxKvBytesPerPosition = int64_t(1) << 24;

std::string range(int64_t minimum, int64_t maximum) {
    return "an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum);
}

// An integer field within [minimum, maximum], or `fallback` when absent (no fallback: required).
int boundedInt(const Json& obj, const char* key, int64_t minimum, int64_t maximum,
               std::optional<int> fallback = std::nullopt) {
    const Json* v = obj.find(key);
    // An explicit null counts as absent. The fallback is returned unchecked, so it must already
    // lie in the range: callers pass 0 or a field bounded by the same limits.
    if ((!v || v->isNull()) && fallback)
        return *fallback;
    if (!v || v->isNull())
        fail(std::string("missing ") + key + ", " + range(minimum, maximum));
    if (!v->isInteger())
        fail(std::string(key) + " must be " + range(minimum, maximum));
    if (v->integer() < minimum || v->integer() > maximum)
        fail(std::string(key) + " must be " + range(minimum, maximum) + ", found " +
             std::to_string(v->integer()));
    // Each maximum passed in fits an int, so the narrowing loses nothing.
    return static_cast<int>(v->integer());
}

// Refuses a product of configuration values above `maximum`; `what` names the fields.
void checkProduct(const std::string& what, int64_t product, int64_t maximum) {
    if (product > maximum)
        fail(what + " is " + std::to_string(product) + ", above the supported " + std::to_string(maximum));
}

double optionalNumber(const Json& obj, const char* key, double fallback) {
    const Json* v = obj.find(key);
    if (!v || v->isNull())
        return fallback;
    if (!v->isNumber())
        fail(std::string("bad ") + key);
    return v->number();
}

// Accepts one id or a list and merges it into `out`, keeping the order of first appearance and
// dropping repeats. With [1, 106] already in `out`, adding 1 leaves it unchanged. A missing or
// null field adds nothing.
void addIds(const Json* v, int vocabSize, std::vector<int32_t>& out) {
    if (!v || v->isNull())
        return;
    auto add = [&](const Json& x) {
        // Checked before the cast below: vocabSize is at most 2^24, so an accepted id fits an
        // int32_t.
        if (!x.isInteger() || x.integer() < 0 || x.integer() >= vocabSize)
            fail("eos_token_id must list token ids below vocab_size (" + std::to_string(vocabSize) + ")");
        if (std::find(out.begin(), out.end(), x.integer()) == out.end())
            out.push_back(static_cast<int32_t>(x.integer()));
    };
    if (v->isArray())
        for (const Json& x : v->items())
            add(x);
    else
        add(*v);
}

// Fields missing from `obj` keep the fallback's value, and the merged result is what gets checked.
// With a fallback of 4 bits in groups of 64, an override that gives only bits 8 yields 8 bits in
// groups of 64.
QuantSpec parseSpec(const Json& obj, QuantSpec fallback, const std::string& where) {
    QuantSpec s = fallback;
    // Read unnarrowed: the supported values below are all small.
    int64_t bits = s.bits, groupSize = s.groupSize;
    // Unlike in boundedInt, a null here is not taken as absent: it is no integer and is refused.
    // The same holds for group_size.
    if (const Json* b = obj.find("bits")) {
        if (!b->isInteger())
            fail("bad bits in " + where);
        bits = b->integer();
    }
    if (const Json* g = obj.find("group_size")) {
        if (!g->isInteger())
            fail("bad group_size in " + where);
        groupSize = g->integer();
    }
    if (const Json* m = obj.find("mode"); m && !m->isNull() && !(m->isString() && m->string() == "affine"))
        fail("unsupported quantisation mode in " + where);
    static const int64_t okBits[] = {2, 3, 4, 5, 6, 8};
    if (std::find(std::begin(okBits), std::end(okBits), bits) == std::end(okBits))
        fail("unsupported bits " + std::to_string(bits) + " in " + where);
    if (groupSize != 32 && groupSize != 64 && groupSize != 128)
        fail("unsupported group_size " + std::to_string(groupSize) + " in " + where);
    // Narrowed only after the checks: cut to 32 bits first, 4294967300 would become 4 and pass as
    // supported.
    s.bits = static_cast<int>(bits);
    s.groupSize = static_cast<int>(groupSize);
    return s;
}

// Without an object for this layer kind the fallback is returned as it is; otherwise each missing
// number is taken from it singly.
RopeParameters parseRope(const Json* obj, const char* which, RopeParameters fallback) {
    if (!obj || !obj->isObject())
        return fallback;
    RopeParameters r = fallback;
    r.theta = optionalNumber(*obj, "rope_theta", r.theta);
    r.partialRotaryFactor = optionalNumber(*obj, "partial_rotary_factor", r.partialRotaryFactor);
    r.factor = optionalNumber(*obj, "factor", r.factor);
    if (const Json* t = obj->find("rope_type");
        t && t->isString() && t->string() != "default" && t->string() != "proportional")
        fail(std::string("unsupported rope_type \"") + t->string() + "\" for " + which);
    // Written as !(x > 0) rather than x <= 0, so that a NaN is refused too.
    if (!(r.theta > 0) || !(r.factor > 0) || !(r.partialRotaryFactor > 0) || r.partialRotaryFactor > 1)
        fail(std::string("bad rope parameters for ") + which);
    return r;
}

// The checkpoint names text modules under one of these prefixes.
constexpr const char* kPrefixes[] = {"language_model.model.", "model.language_model.", "model.", ""};

// Refuses a configuration whose tensors or caches could not fit, each size computed in 64 bits.
void checkSizes(const ModelConfig& c) {
    // The wider of the two head sizes covers both, so one check of each product is enough.
    const int64_t widestHead = std::max(c.headDim, c.globalHeadDim);
    // Each factor can pass its own limit while the product fails: 1024 heads of size 8192 make
    // 8388608, above 262144.
    checkProduct("num_attention_heads x head size", int64_t(c.numHeads) * widestHead, kMaxAttentionWidth);
    checkProduct("num_hidden_layers x hidden_size_per_layer_input",
                 int64_t(c.numLayers) * c.perLayerInputSize, kMaxPerLayerWidth);
    // Within their own limits these two can reach 2^40, hence the widening of the first factor
    // before the multiplication.
    checkProduct("vocab_size x hidden_size", int64_t(c.vocabSize) * c.hiddenSize, kMaxTensorElements);
    checkProduct("vocab_size_per_layer_input x num_hidden_layers x hidden_size_per_layer_input",
                 int64_t(c.vocabSizePerLayerInput) * c.numLayers * c.perLayerInputSize, kMaxTensorElements);
    checkProduct("intermediate_size x hidden_size",
                 int64_t(c.intermediateSizeOf(c.numLayers - 1)) * c.hiddenSize, kMaxTensorElements);
    checkProduct("num_attention_heads x head size x hidden_size",
                 int64_t(c.numHeads) * widestHead * c.hiddenSize, kMaxTensorElements);
    checkProduct("key and value bytes per position", c.kvBytesPerPosition(), kMaxKvBytesPerPosition);
}

} // namespace

// Sums only the layers that own a cache; those from firstSharedLayer() on read another layer's and
// add nothing. The 2 stands for keys and values: 4 KV heads of size 256 cost 2 x 4 x 256 x 4 =
// 8192 bytes per layer and position.
int64_t ModelConfig::kvBytesPerPosition() const {
    int64_t bytes = 0;
    for (int i = 0; i < firstSharedLayer(); ++i)
        bytes += 2 * int64_t(numKvHeads) * headDimOf(i) * int64_t(sizeof(float));
    return bytes;
}

// The caller and the checkpoint may name a module under different prefixes, so one known prefix is
// stripped and the rest looked up under each. For "model.layers.0.mlp" the bare name is
// "layers.0.mlp", which also finds an override stored as "language_model.model.layers.0.mlp".
QuantSpec QuantizationConfig::specFor(const std::string& modulePath) const {
    if (overrides.empty())
        return defaults;
    std::string bare = modulePath;
    // The table's order matters: "model.language_model." also starts with "model.", and trying the
    // shorter one first would leave "language_model." on the bare name.
    for (const char* p : kPrefixes) {
        std::string_view pv(p);
        if (!pv.empty() && bare.rfind(pv, 0) == 0) {
            bare = bare.substr(pv.size());
            break;
        }
    }
    // If a module is listed under two prefixes, the one earlier in kPrefixes wins. The empty
    // prefix at the end tries the bare name itself.
    for (const char* p : kPrefixes) {
        auto it = overrides.find(std::string(p) + bare);
        if (it != overrides.end())
            return it->second;
    }
    return defaults;
}

ModelConfig ModelConfig::parse(const std::string& text) {
    Json root = Json::parse(text, "config.json");
    if (!root.isObject())
        fail("not a JSON object");
    const Json* tcp = root.find("text_config");
    // Quantisation is read from the root only, while tie_word_embeddings and eos_token_id are
    // looked for in both objects.
    const Json& t = (tcp && tcp->isObject()) ? *tcp : root;

    ModelConfig c;
    c.hiddenSize = boundedInt(t, "hidden_size", 1, kMaxWidth);
    c.numLayers = boundedInt(t, "num_hidden_layers", 1, kMaxLayers);
    c.intermediateSize = boundedInt(t, "intermediate_size", 1, kMaxIntermediate);
    if (const Json* d = t.find("use_double_wide_mlp"); d && d->isBool())
        c.doubleWideMlp = d->boolean();
    c.numHeads = boundedInt(t, "num_attention_heads", 1, kMaxHeads);
    c.numKvHeads = boundedInt(t, "num_key_value_heads", 1, kMaxHeads);
    c.headDim = boundedInt(t, "head_dim", 2, kMaxHeadDim);
    c.globalHeadDim = boundedInt(t, "global_head_dim", 2, kMaxHeadDim, c.headDim);
    c.slidingWindow = boundedInt(t, "sliding_window", 1, kMaxWindow);
    // At most numLayers - 1, so that layer 0 at least owns its keys and values: of 30 layers, 29
    // may share.
    c.numKvSharedLayers = boundedInt(t, "num_kv_shared_layers", 0, c.numLayers - 1, 0);
    c.perLayerInputSize = boundedInt(t, "hidden_size_per_layer_input", 0, kMaxWidth, 0);
    c.vocabSize = boundedInt(t, "vocab_size", 1, kMaxVocab);
    c.vocabSizePerLayerInput = boundedInt(t, "vocab_size_per_layer_input", 1, kMaxVocab, c.vocabSize);
    c.rmsNormEps = optionalNumber(t, "rms_norm_eps", 1e-6);
    c.finalLogitSoftcap = optionalNumber(t, "final_logit_softcapping", 0.0);
    if (const Json* tie = root.find("tie_word_embeddings"); tie && tie->isBool())
        c.tieWordEmbeddings = tie->boolean();
    // Read after the root's value, so the one in text_config wins when both are given.
    if (const Json* tie = t.find("tie_word_embeddings"); tie && tie->isBool())
        c.tieWordEmbeddings = tie->boolean();
    if (const Json* act = t.find("hidden_activation");
        act && act->isString() && act->string() != "gelu_pytorch_tanh")
        fail("unsupported hidden_activation \"" + act->string() + "\"");
    if (const Json* k = t.find("attention_k_eq_v"); k && k->isBool() && k->boolean())
        fail("attention_k_eq_v is not supported");
    if (const Json* m = t.find("enable_moe_block"); m && m->isBool() && m->boolean())
        fail("mixture-of-experts blocks are not supported");

    const Json* types = t.find("layer_types");
    // The exact length is needed because layerTypes is indexed by layer number, in kvSourceLayer
    // among others.
    if (!types || !types->isArray() || static_cast<int>(types->items().size()) != c.numLayers)
        fail("layer_types must list num_hidden_layers entries");
    for (const Json& lt : types->items()) {
        if (lt.isString() && lt.string() == "sliding_attention")
            c.layerTypes.push_back(LayerKind::Sliding);
        else if (lt.isString() && lt.string() == "full_attention")
            c.layerTypes.push_back(LayerKind::Full);
        else
            fail("unknown layer type in layer_types");
    }
    // numKvHeads is at least 1 by its bounds, so the remainder is defined. 8 heads with 2 KV heads
    // pass; 8 with 3 fail, and so do 4 with 8, since 4 % 8 is 4.
    if (c.numHeads % c.numKvHeads != 0)
        fail("num_attention_heads must be a multiple of num_key_value_heads");
    // Rotary position embedding turns the values of a head in pairs, which an odd size would not
    // fill.
    if (c.headDim % 2 || c.globalHeadDim % 2)
        fail("head sizes must be even");

    const Json* rope = t.find("rope_parameters");
    // The flat fields give the base frequencies that hold unless rope_parameters has an entry of
    // its own for the layer kind.
    RopeParameters slidingDefault{optionalNumber(t, "rope_local_base_freq", 10000.0), 1.0, 1.0};
    RopeParameters fullDefault{optionalNumber(t, "rope_theta", 1000000.0), 1.0, 1.0};
    c.slidingRope =
        parseRope(rope ? rope->find("sliding_attention") : nullptr, "sliding_attention", slidingDefault);
    c.fullRope = parseRope(rope ? rope->find("full_attention") : nullptr, "full_attention", fullDefault);

    addIds(root.find("eos_token_id"), c.vocabSize, c.eosTokenIds);
    // Without a text_config object `t` is the root, and the same field is read twice; addIds drops
    // the repeats.
    addIds(t.find("eos_token_id"), c.vocabSize, c.eosTokenIds);

    const Json* q = root.find("quantization");
    // The second name is tried only when the first is absent or null.
    if (!q || q->isNull())
        q = root.find("quantization_config");
    if (q && q->isObject()) {
        QuantizationConfig qc;
        // Applies to an object that gives neither bits nor group_size: 4 bits in groups of 64.
        qc.defaults = parseSpec(*q, QuantSpec{4, 64}, "quantization");
        // Members that are objects are overrides keyed by module path; plain ones such as bits and
        // mode belong to the defaults. Those must be parsed first, as each override starts from
        // them.
        for (const auto& [key, value] : q->members())
            if (value.isObject())
                qc.overrides.emplace(key, parseSpec(value, qc.defaults, key));
        c.quantization = std::move(qc);
    }
    // Called only for its throw: a shared layer with no layer to read from is refused at load, not
    // in the middle of a run.
    for (int i = 0; i < c.numLayers; ++i)
        (void)c.kvSourceLayer(i);
    // Comes last because it needs the head sizes, layer kinds and shared-layer count already
    // filled in.
    checkSizes(c);
    return c;
}

ModelConfig ModelConfig::load(const std::filesystem::path& folder) {
    return parse(readTextFile(folder / "config.json"));
}

// A layer below firstSharedLayer() is its own source; a later one reads from the nearest owning
// layer of its kind. With kinds S S F S F S and the last two shared, layer 4 (F) reads from layer
// 2 and layer 5 (S) from layer 3.
int ModelConfig::kvSourceLayer(int layer) const {
    const int first = firstSharedLayer();
    if (layer < first)
        return layer;
    // Starts below the first shared layer, so the result is never itself a shared layer, whose
    // cache stays empty.
    for (int j = first - 1; j >= 0; --j)
        if (layerTypes[j] == layerTypes[layer])
            return j;
    throw LmError("config.json: KV-shared layer " + std::to_string(layer) +
                  " has no earlier layer of its kind to read from");
}

} // namespace corvane::lm
