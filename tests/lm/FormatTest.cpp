/*
 * Checks how checkpoint files and model configurations are read and how bad ones are refused. The
 * tensor tests write real safetensors files into a temporary folder, open them through WeightStore
 * and read or bind what they hold; the config tests start from a fixture spec or JSON text.
 * Failure cases sit in tables that pair an input with a fragment of the expected message, which
 * errorOf takes from the thrown LmError.
 */
#include "TempDir.h"
#include "lm/Gemma4Model.h"
#include "lm/LmError.h"
#include "lm/ModelConfig.h"
#include "lm/Quant.h"
#include "lm/Safetensors.h"
#include "lm/testing/FixtureWriter.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace corvane::lm {
namespace {

using testing::RawTensor;
using testing::TempDir;

// Copies the floats as they lie in memory, which matches the little-endian file format on a
// little-endian host.
std::vector<uint8_t> floats(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// Returns the message of an LmError thrown by f. Other exception types pass through and fail the
// test, and a normal return gives a text that contains none of the expected fragments.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const LmError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Safetensors, ReadsUnalignedTensorsExactly) {
    // MLX writes no header padding, so tensor data starts at any offset: try all four alignments.
    for (size_t padding = 0; padding < 4; ++padding) {
        TempDir dir;
        const auto file = dir.path() / "model.safetensors";
        testing::writeSafetensors(file,
                                  {{"a", "U8", {3}, {1, 2, 3}, {}},
                                   {"norm.weight", "F32", {3}, floats({1.5f, -2.25f, 1e-30f}), {}},
                                   {"b", "BF16", {2}, {0x80, 0x3F, 0x00, 0xC0}, {}}},
                                  padding);
        auto store = WeightStore::open(dir.path());
        EXPECT_EQ(loadVector(*store, "norm.weight", 3), (std::vector<float>{1.5f, -2.25f, 1e-30f}));
        // BF16 is the upper half of an fp32. Bytes 80 3F read little-endian are 0x3F80, which
        // widens to 0x3F800000 = 1.0; bytes 00 C0 are 0xC000, which gives -2.0.
        EXPECT_EQ(loadVector(*store, "b", 2), (std::vector<float>{1.0f, -2.0f}));
    }
}

TEST(Safetensors, MalformedFilesFailWithAClearError) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        const char* message;
    };
    // The returned writer keeps its own copy of the bytes, because the string passed in is gone by
    // the time the case runs. Binary mode stops newline translation from altering them.
    auto raw = [](std::string bytes) {
        return [bytes](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary) << bytes; };
    };
    // Builds a whole file image: an 8-byte JSON length in host byte order, the JSON, then
    // dataBytes bytes of filler.
    auto header = [](const std::string& json, size_t dataBytes) {
        std::string s(8, '\0');
        uint64_t n = json.size();
        std::memcpy(s.data(), &n, 8);
        return s + json + std::string(dataBytes, '\x01');
    };
    // Most entries break one rule. The header longer than its file claims 2 bytes and has 1.
    // Offsets [0, 4] over 3 data bytes run past the end. A [2] F32 needs 8 bytes but its offsets
    // span 4. Tensor b at [2, 6] shares bytes 2 and 3 with a at [0, 4]. The cap case passes an
    // explicit length of 8, since a plain literal would end at its first NUL.
    const std::vector<Case> cases = {
        {"shorter than the size field", raw("\x10\x00\x00"), "truncated"},
        {"header longer than the file", raw(header("{}", 0).substr(0, 8) + "{"), "truncated"},
        {"header over the cap", raw(std::string("\xff\xff\xff\xff\x00\x00\x00\x00", 8) + "{}"), "cap"},
        {"header is not JSON", raw(header("{\"a\": ", 0)), "malformed JSON"},
        {"unknown dtype", raw(header(R"({"a": {"dtype": "Q4", "shape": [1], "data_offsets": [0, 1]}})", 1)),
         "unknown dtype \"Q4\""},
        {"offsets past the data",
         raw(header(R"({"a": {"dtype": "U8", "shape": [4], "data_offsets": [0, 4]}})", 3)), "out of range"},
        {"size not matching the shape",
         raw(header(R"({"a": {"dtype": "F32", "shape": [2], "data_offsets": [0, 4]}})", 8)),
         "4 bytes for a [2] F32"},
        {"overlapping tensors",
         raw(header(
             R"({"a": {"dtype": "U8", "shape": [4], "data_offsets": [0, 4]}, "b": {"dtype": "U8", "shape": [4], "data_offsets": [2, 6]}})",
             8)),
         "overlapping"},
        {"negative shape", raw(header(R"({"a": {"dtype": "U8", "shape": [-1], "data_offsets": [0, 0]}})", 0)),
         "bad shape"},
        {"truncated data of a real writer",
         [](const std::filesystem::path& p) {
             // Four floats take 16 bytes, so cutting 5 leaves the header readable and only the
             // tensor's end offset beyond the file.
             testing::writeSafetensors(p, {{"x", "F32", {4}, floats({1, 2, 3, 4}), {}}});
             std::filesystem::resize_file(p, std::filesystem::file_size(p) - 5);
         },
         "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.write(dir.path() / "model.safetensors");
        // No tensor is requested here, so the fault has to be found while the store is being
        // opened.
        const std::string message = errorOf([&] { WeightStore::open(dir.path()); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("model.safetensors"), std::string::npos) << message;
    }
}

TEST(Safetensors, ModelLoadNamesTheMissingOrMisshapenTensor) {
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so each case must build
        // its tensors from constants.
        std::vector<RawTensor> (*tensors)();
        const char* message;
    };
    // Binding checks every part of a quantised triple against the configured bits and group size.
    const Case cases[] = {
        {"missing scales partner",
         [] {
             return std::vector<RawTensor>{{"m.weight", "U32", {4, 8}, std::vector<uint8_t>(128), {}},
                                           {"m.scales", "BF16", {4, 1}, std::vector<uint8_t>(8), {}}};
         },
         "missing tensor m.biases"},
        {"packed width wrong",
         [] {
             return std::vector<RawTensor>{{"m.weight", "U32", {4, 4}, std::vector<uint8_t>(64), {}},
                                           {"m.scales", "BF16", {4, 1}, std::vector<uint8_t>(8), {}},
                                           {"m.biases", "BF16", {4, 1}, std::vector<uint8_t>(8), {}}};
         },
         "wrong shape for tensor m.weight: expected [4, 8], found [4, 4]"},
        {"group count wrong",
         [] {
             return std::vector<RawTensor>{{"m.weight", "U32", {4, 8}, std::vector<uint8_t>(128), {}},
                                           {"m.scales", "BF16", {4, 2}, std::vector<uint8_t>(16), {}},
                                           {"m.biases", "BF16", {4, 2}, std::vector<uint8_t>(16), {}}};
         },
         "wrong shape for tensor m.scales"},
        {"codes not U32",
         [] {
             // A [4, 32] U8 tensor fills the same 128 bytes as [4, 8] U32, so a byte count alone
             // could not tell them apart.
             return std::vector<RawTensor>{{"m.weight", "U8", {4, 32}, std::vector<uint8_t>(128), {}},
                                           {"m.scales", "BF16", {4, 1}, std::vector<uint8_t>(8), {}},
                                           {"m.biases", "BF16", {4, 1}, std::vector<uint8_t>(8), {}}};
         },
         "must be U32"},
        {"no tensor at all", [] { return std::vector<RawTensor>{}; }, "missing tensor m.weight"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::writeSafetensors(dir.path() / "model.safetensors", c.tensors());
        auto store = WeightStore::open(dir.path());
        // Asks for 4 rows of 64 columns. At 4 bits a row takes 256 bits, or 8 U32 words, hence the
        // expected [4, 8]; one group of 64 covers the row, hence [4, 1] for scales and biases.
        const std::string message = errorOf([&] { bindWeight(*store, "m", 4, 64, QuantizationConfig{}); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(Safetensors, ATruncatedCheckpointFailsTheModelLoad) {
    TempDir dir;
    testing::FixtureSpec spec;
    spec.numLayers = 3;
    spec.numKvSharedLayers = 0;
    testing::writeModelFolder(dir.path(), spec);
    const auto file = dir.path() / "model.safetensors";
    // One missing byte is enough: the header still parses, but the data it describes no longer
    // fits in the file.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
    EXPECT_NE(errorOf([&] { Gemma4Model::load(dir.path(), {.threads = 1}); }).find("out of range"),
              std::string::npos);
}

TEST(ModelConfig, KvSharingMapsSharedLayersToTheLastDonorOfTheirKind) {
    const ModelConfig e4b = testing::FixtureSpec::e4b().toConfig();
    EXPECT_EQ(e4b.firstSharedLayer(), 24);
    testing::FixtureSpec e2bSpec = testing::FixtureSpec::e4b();
    // 35 layers with the last 20 shared make layer 15 the first shared one. With every fifth layer
    // full, the last donors are 13 (sliding) and 14 (full).
    e2bSpec.numLayers = 35;
    e2bSpec.numKvSharedLayers = 20;
    e2bSpec.layerTypes.clear();
    for (int i = 0; i < 35; ++i)
        e2bSpec.layerTypes.push_back(i % 5 == 4 ? LayerKind::Full : LayerKind::Sliding);
    const ModelConfig e2b = e2bSpec.toConfig();
    struct Case {
        const ModelConfig* config;
        int layer, source;
    };
    // Layers before the first shared one are their own source, as in 23 -> 23. Later ones take the
    // last donor of their kind: in e2b, layer 19 is full (19 % 5 == 4) and maps to 14, while 33 is
    // sliding and maps to 13.
    const Case cases[] = {{&e4b, 0, 0},   {&e4b, 23, 23}, {&e4b, 24, 22}, {&e4b, 28, 22}, {&e4b, 29, 23},
                          {&e4b, 35, 23}, {&e4b, 40, 22}, {&e4b, 41, 23}, {&e2b, 14, 14}, {&e2b, 15, 13},
                          {&e2b, 19, 14}, {&e2b, 33, 13}, {&e2b, 34, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(c.config->kvSourceLayer(c.layer), c.source) << c.layer;
    EXPECT_EQ(e4b.headDimOf(5), 512);
    EXPECT_EQ(e4b.headDimOf(4), 256);
    EXPECT_EQ(e4b.fullRope, (RopeParameters{1e6, 0.25, 1.0}));
    EXPECT_EQ(e4b.eosTokenIds, (std::vector<int32_t>{1, 106, 50}));
}

TEST(ModelConfig, QuantisationOverridesApplyPerModule) {
    testing::FixtureSpec spec;
    // Overrides use the short module name and must be found under both checkpoint prefixes looked
    // up below. Layer 1 has none and falls back to 4 bits, group 64.
    spec.overrides["layers.0.mlp.gate_proj"] = {8, 64};
    spec.overrides["embed_tokens"] = {6, 32};
    const ModelConfig c = spec.toConfig();
    // ASSERT ends the test here, since the lines below dereference the optional.
    ASSERT_TRUE(c.quantization);
    EXPECT_EQ(c.quantization->specFor("language_model.model.layers.0.mlp.gate_proj"), (QuantSpec{8, 64}));
    EXPECT_EQ(c.quantization->specFor("model.language_model.layers.0.mlp.gate_proj"), (QuantSpec{8, 64}));
    EXPECT_EQ(c.quantization->specFor("language_model.model.layers.1.mlp.gate_proj"), (QuantSpec{4, 64}));
    EXPECT_EQ(c.quantization->specFor("language_model.model.embed_tokens"), (QuantSpec{6, 32}));
}

TEST(ModelConfig, RejectsWhatTheDecoderCannotRun) {
    const std::string good =
        R"({"text_config": {"hidden_size": 8, "num_hidden_layers": 2, "intermediate_size": 8,
        "num_attention_heads": 2, "num_key_value_heads": 1, "head_dim": 4, "sliding_window": 4, "vocab_size": 16,
        "layer_types": ["sliding_attention", "full_attention"] XX}})";
    // Swaps the three-character marker inside text_config for extra; an empty extra yields the
    // valid base text.
    auto with = [&](const std::string& extra) {
        std::string s = good;
        s.replace(s.find(" XX"), 3, extra);
        return s;
    };
    // Shows that the base text parses, so a failure below comes from the added key.
    EXPECT_NO_THROW(ModelConfig::parse(with("")));
    // The first entry lists one layer type for two layers; the third shares both layers, which
    // leaves no donor.
    const std::pair<std::string, std::string> bad[] = {
        {R"(, "layer_types": ["sliding_attention"])", "layer_types"},
        {R"(, "hidden_activation": "silu")", "hidden_activation"},
        {R"(, "num_kv_shared_layers": 2)", "num_kv_shared_layers"},
        {R"(, "rope_parameters": {"full_attention": {"rope_type": "yarn"}})", "rope_type"},
        {R"(, "enable_moe_block": true)", "mixture-of-experts"},
    };
    for (const auto& [extra, message] : bad) {
        // Each extra begins with a comma and a space. These are cut off and added after the pair
        // instead, so that it can stand in front of hidden_size and the JSON stays well formed.
        std::string text = with("");
        // Later keys replace earlier ones only through the object reader's first match, so put them first.
        text.insert(text.find("\"hidden_size\""), extra.substr(2) + ", ");
        const std::string error = errorOf([&] { ModelConfig::parse(text); });
        EXPECT_NE(error.find(message), std::string::npos) << extra << " -> " << error;
    }
}

} // namespace
} // namespace corvane::lm
