#include "lm/ModelConfig.h"

#include "lm/Json.h"
#include "lm/LmError.h"
#include "lm/MappedFile.h"

#include <algorithm>
#include <cmath>

namespace corvane::lm {

namespace {

[[noreturn]] void fail(const std::string& why) {
    throw LmError("config.json: " + why);
}

int requireInt(const Json& obj, const char* key, int minimum = 0) {
    const Json* v = obj.find(key);
    if (!v || !v->isInteger() || v->integer() < minimum || v->integer() > (1 << 30))
        fail(std::string("missing or bad ") + key);
    return static_cast<int>(v->integer());
}

int optionalInt(const Json& obj, const char* key, int fallback) {
    const Json* v = obj.find(key);
    if (!v || v->isNull())
        return fallback;
    if (!v->isInteger() || v->integer() < 0)
        fail(std::string("bad ") + key);
    return static_cast<int>(v->integer());
}

double optionalNumber(const Json& obj, const char* key, double fallback) {
    const Json* v = obj.find(key);
    if (!v || v->isNull())
        return fallback;
    if (!v->isNumber())
        fail(std::string("bad ") + key);
    return v->number();
}

void addIds(const Json* v, std::vector<int32_t>& out) {
    if (!v || v->isNull())
        return;
    auto add = [&](const Json& x) {
        if (!x.isInteger() || x.integer() < 0)
            fail("bad eos_token_id");
        if (std::find(out.begin(), out.end(), x.integer()) == out.end())
            out.push_back(static_cast<int32_t>(x.integer()));
    };
    if (v->isArray())
        for (const Json& x : v->items())
            add(x);
    else
        add(*v);
}

QuantSpec parseSpec(const Json& obj, QuantSpec fallback, const std::string& where) {
    QuantSpec s = fallback;
    if (const Json* b = obj.find("bits")) {
        if (!b->isInteger())
            fail("bad bits in " + where);
        s.bits = static_cast<int>(b->integer());
    }
    if (const Json* g = obj.find("group_size")) {
        if (!g->isInteger())
            fail("bad group_size in " + where);
        s.groupSize = static_cast<int>(g->integer());
    }
    if (const Json* m = obj.find("mode"); m && !m->isNull() && !(m->isString() && m->string() == "affine"))
        fail("unsupported quantisation mode in " + where);
    static const int okBits[] = {2, 3, 4, 5, 6, 8};
    if (std::find(std::begin(okBits), std::end(okBits), s.bits) == std::end(okBits))
        fail("unsupported bits " + std::to_string(s.bits) + " in " + where);
    if (s.groupSize != 32 && s.groupSize != 64 && s.groupSize != 128)
        fail("unsupported group_size " + std::to_string(s.groupSize) + " in " + where);
    return s;
}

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
    if (!(r.theta > 0) || !(r.factor > 0) || !(r.partialRotaryFactor > 0) || r.partialRotaryFactor > 1)
        fail(std::string("bad rope parameters for ") + which);
    return r;
}

// The checkpoint names text modules under one of these prefixes.
constexpr const char* kPrefixes[] = {"language_model.model.", "model.language_model.", "model.", ""};

} // namespace

QuantSpec QuantizationConfig::specFor(const std::string& modulePath) const {
    if (overrides.empty())
        return defaults;
    std::string bare = modulePath;
    for (const char* p : kPrefixes) {
        std::string_view pv(p);
        if (!pv.empty() && bare.rfind(pv, 0) == 0) {
            bare = bare.substr(pv.size());
            break;
        }
    }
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
    const Json& t = (tcp && tcp->isObject()) ? *tcp : root;

    ModelConfig c;
    c.hiddenSize = requireInt(t, "hidden_size", 1);
    c.numLayers = requireInt(t, "num_hidden_layers", 1);
    c.intermediateSize = requireInt(t, "intermediate_size", 1);
    if (const Json* d = t.find("use_double_wide_mlp"); d && d->isBool())
        c.doubleWideMlp = d->boolean();
    c.numHeads = requireInt(t, "num_attention_heads", 1);
    c.numKvHeads = requireInt(t, "num_key_value_heads", 1);
    c.headDim = requireInt(t, "head_dim", 2);
    c.globalHeadDim = optionalInt(t, "global_head_dim", c.headDim);
    c.slidingWindow = requireInt(t, "sliding_window", 1);
    c.numKvSharedLayers = optionalInt(t, "num_kv_shared_layers", 0);
    c.perLayerInputSize = optionalInt(t, "hidden_size_per_layer_input", 0);
    c.vocabSize = requireInt(t, "vocab_size", 1);
    c.vocabSizePerLayerInput = optionalInt(t, "vocab_size_per_layer_input", c.vocabSize);
    c.rmsNormEps = optionalNumber(t, "rms_norm_eps", 1e-6);
    c.finalLogitSoftcap = optionalNumber(t, "final_logit_softcapping", 0.0);
    if (const Json* tie = root.find("tie_word_embeddings"); tie && tie->isBool())
        c.tieWordEmbeddings = tie->boolean();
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
    if (c.numKvSharedLayers >= c.numLayers)
        fail("num_kv_shared_layers must be below num_hidden_layers");
    if (c.numHeads % c.numKvHeads != 0)
        fail("num_attention_heads must be a multiple of num_key_value_heads");
    if (c.headDim % 2 || c.globalHeadDim % 2)
        fail("head sizes must be even");

    const Json* rope = t.find("rope_parameters");
    RopeParameters slidingDefault{optionalNumber(t, "rope_local_base_freq", 10000.0), 1.0, 1.0};
    RopeParameters fullDefault{optionalNumber(t, "rope_theta", 1000000.0), 1.0, 1.0};
    c.slidingRope =
        parseRope(rope ? rope->find("sliding_attention") : nullptr, "sliding_attention", slidingDefault);
    c.fullRope = parseRope(rope ? rope->find("full_attention") : nullptr, "full_attention", fullDefault);

    addIds(root.find("eos_token_id"), c.eosTokenIds);
    addIds(t.find("eos_token_id"), c.eosTokenIds);

    const Json* q = root.find("quantization");
    if (!q || q->isNull())
        q = root.find("quantization_config");
    if (q && q->isObject()) {
        QuantizationConfig qc;
        qc.defaults = parseSpec(*q, QuantSpec{4, 64}, "quantization");
        for (const auto& [key, value] : q->members())
            if (value.isObject())
                qc.overrides.emplace(key, parseSpec(value, qc.defaults, key));
        c.quantization = std::move(qc);
    }
    for (int i = 0; i < c.numLayers; ++i)
        (void)c.kvSourceLayer(i);
    return c;
}

ModelConfig ModelConfig::load(const std::filesystem::path& folder) {
    return parse(readTextFile(folder / "config.json"));
}

int ModelConfig::kvSourceLayer(int layer) const {
    const int first = firstSharedLayer();
    if (layer < first)
        return layer;
    for (int j = first - 1; j >= 0; --j)
        if (layerTypes[j] == layerTypes[layer])
            return j;
    throw LmError("config.json: KV-shared layer " + std::to_string(layer) +
                  " has no earlier layer of its kind to read from");
}

} // namespace corvane::lm
