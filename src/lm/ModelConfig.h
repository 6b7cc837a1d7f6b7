#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::lm {

class Json;

enum class LayerKind { Sliding, Full };

struct RopeParameters {
    double theta = 10000.0;
    double partialRotaryFactor = 1.0; // fraction of the head's pairs that rotate
    double factor = 1.0;              // frequencies are divided by it
    bool operator==(const RopeParameters&) const = default;
};

struct QuantSpec {
    int bits = 4;
    int groupSize = 64;
    bool operator==(const QuantSpec&) const = default;
};

// The checkpoint's quantisation block: a default plus per-module overrides keyed by module path
// (for example "language_model.model.layers.0.mlp.gate_proj"), as the converter wrote them.
struct QuantizationConfig {
    QuantSpec defaults;
    std::map<std::string, QuantSpec> overrides;
    // Spec for a module path, trying the path as written and with the checkpoint's other prefix spellings.
    QuantSpec specFor(const std::string& modulePath) const;
};

// config.json of a Gemma 4 checkpoint, text part. Immutable after parsing. Parsing bounds every value, so
// that each size computed from them (products of heads and head sizes, layers and per-layer sizes) fits
// in an int, and refuses a configuration whose tensors or caches could not fit.
struct ModelConfig {
    int hiddenSize = 0;
    int numLayers = 0;
    int intermediateSize = 0;
    bool doubleWideMlp = false;
    int numHeads = 0;
    int numKvHeads = 0;
    int headDim = 0;       // sliding layers
    int globalHeadDim = 0; // full layers
    int slidingWindow = 0;
    int numKvSharedLayers = 0;
    int perLayerInputSize = 0; // P
    int vocabSize = 0;
    int vocabSizePerLayerInput = 0;
    double rmsNormEps = 1e-6;
    double finalLogitSoftcap = 0.0; // 0 = none
    bool tieWordEmbeddings = true;
    std::vector<LayerKind> layerTypes;
    RopeParameters slidingRope;
    RopeParameters fullRope;
    std::vector<int32_t> eosTokenIds; // union of the top-level and text_config lists
    std::optional<QuantizationConfig> quantization;

    static ModelConfig parse(const std::string& text); // throws LmError
    static ModelConfig load(const std::filesystem::path& folder);

    int firstSharedLayer() const { return numLayers - numKvSharedLayers; }
    int headDimOf(int layer) const { return layerTypes[layer] == LayerKind::Full ? globalHeadDim : headDim; }
    int intermediateSizeOf(int layer) const {
        return doubleWideMlp && layer >= firstSharedLayer() ? 2 * intermediateSize : intermediateSize;
    }
    // Bytes the key and value caches take for one position, over every layer that owns them.
    int64_t kvBytesPerPosition() const;
    // The layer whose keys and values a layer attends to: itself, or for a KV-shared layer the last
    // non-shared layer of the same kind. Throws LmError when no such layer exists.
    int kvSourceLayer(int layer) const;
};

} // namespace corvane::lm
