#pragma once

#include "lm/ModelConfig.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace corvane::lm::testing {

// Shapes and storage choices of a random-weight Gemma 4 checkpoint. The defaults make a model of a few
// hundred kilobytes that still has every feature: sliding and full layers with their own head sizes,
// KV-shared layers of both kinds, per-layer embeddings, 4-bit weights with an 8-bit override.
struct FixtureSpec {
    int hiddenSize = 128;
    int numLayers = 6;
    int intermediateSize = 192;
    bool doubleWideMlp = false;
    int numHeads = 4;
    int numKvHeads = 2;
    int headDim = 64;
    int globalHeadDim = 128;
    int slidingWindow = 24;
    int numKvSharedLayers = 2;
    int perLayerInputSize = 64;
    int vocabSize = 640;               // at least the synthetic tokenizer's 640 entries
    std::vector<LayerKind> layerTypes; // empty: two sliding layers then one full, repeated
    double partialRotaryFactor = 0.25;
    double slidingTheta = 10000.0;
    double fullTheta = 1000000.0;
    double finalLogitSoftcap = 30.0;

    int bits = 4;
    int groupSize = 64;
    // Per-module overrides written into the quantisation block, keyed by module path without prefix
    // (for example "layers.0.mlp.gate_proj").
    std::map<std::string, QuantSpec> overrides;
    bool densePerLayerProjection = false; // store per_layer_model_projection as plain BF16
    bool sharedLayersKeepKv = false;      // also write k/v projections for KV-shared layers
    bool withVisionTensors = true;        // a few tower tensors the loader must skip
    uint64_t towerBytes = 0;              // when set, three tower tensors of this size: before, among, after
    bool emptyThoughtChannel = false;     // chat template that opens an empty thought block
    uint64_t seed = 1;

    // A model with the real E4B shapes (about 4.2 GB), for benchmarks.
    static FixtureSpec e4b();
    ModelConfig toConfig() const; // what config.json will say
};

// Writes the eight files of a checkpoint folder: chat_template.jinja, config.json, generation_config.json,
// model.safetensors, model.safetensors.index.json, processor_config.json, tokenizer.json,
// tokenizer_config.json. Weights are random (deterministic in `seed`) and streamed to disk, so the large
// shapes never sit in memory. Throws std::runtime_error on I/O failure.
void writeModelFolder(const std::filesystem::path& folder, const FixtureSpec& spec);

// The checkpoint of `spec` in `folder`, written once and reused by later calls: it is written into
// "<folder>.partial" and renamed when complete, with a "complete" marker. Never deletes or overwrites a
// folder it did not create: a `folder` without the marker, or a staging folder without this writer's own
// marker, makes it throw std::runtime_error and stay as it is. Returns whether it wrote the model.
bool ensureModelFolder(const std::filesystem::path& folder, const FixtureSpec& spec);

// The synthetic Gemma 4 tokenizer.json: the real ids of the special and turn markers, newline runs, byte
// tokens <0x00>..<0xFF> at 238.., printable ASCII and a few merges. 640 entries.
std::string syntheticTokenizerJson();
std::string chatTemplateText(bool emptyThoughtChannel);

// A hand-made safetensors file, for tests of malformed input: tensors are written back to back in the
// order given, with the offsets given (or computed when `offsets` is empty).
struct RawTensor {
    std::string name;
    std::string dtype;
    std::vector<int64_t> shape;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> offsets; // optional [begin, end] to write instead of the real ones
};
void writeSafetensors(const std::filesystem::path& path, const std::vector<RawTensor>& tensors,
                      size_t headerPadding = 0);

} // namespace corvane::lm::testing
