/*
 * Writes synthetic model folders and tensor files whose contents are pseudo-random but repeatable
 * for a given spec. A planner first records each tensor's name, type, shape, size and a function
 * that generates its data; the writer then emits a header from those sizes and runs the functions
 * in the same order, so large tensors are streamed rather than held in memory. Config, tokenizer
 * and chat template text are built as strings from the same spec or from fixed tables. The folder
 * entry point builds everything in a staging directory and renames it once complete, so a finished
 * folder can be reused on later calls.
 */
#include "lm/testing/FixtureWriter.h"

#include "lm/Quant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

namespace corvane::lm::testing {

namespace {

// Iterates as unsigned char so that UTF-8 bytes of 0x80 and above are not taken for negative
// values below 0x20; they are copied through unchanged.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// An empty shape gives "[]", the form for a scalar.
std::string shapeJson(const std::vector<int64_t>& shape) {
    std::string s = "[";
    for (size_t i = 0; i < shape.size(); ++i)
        s += (i ? "," : "") + std::to_string(shape[i]);
    return s + "]";
}

// Binary mode keeps newlines as they are on every platform. A failed open is also reported by the
// check after the write, because the stream stays in its error state.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A xorshift generator with 64 bits of state. The added constant gives seed 0 a nonzero state;
// xorshift would stay at zero forever. Integer arithmetic makes the sequence the same on every
// platform.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) /
    // 2^24 and never rounds up to 1.
    float uniform() { return float(next() >> 40) / float(1 << 24); } // [0, 1)
};

// Mixes by xor and multiply, wrapping modulo 2^64. Unlike std::hash, whose values may differ
// between standard libraries, this gives a tensor the same seed everywhere.
uint64_t hashName(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// One tensor to stream: its header entry and a filler that writes `bytes` bytes.
struct Planned {
    std::string name;
    std::string dtype;
    std::vector<int64_t> shape;
    // Must equal exactly what `fill` writes: the header offsets are computed from it before any
    // filler has run, and a difference would shift all later tensors.
    uint64_t bytes = 0;
    // Runs when the file is written, possibly long after planning, so it has to carry its inputs
    // by value.
    std::function<void(std::ofstream&)> fill;
};

// Collects tensors in call order, which becomes their order in the file. Planning is cheap even
// for a huge model, because the fillers generate the data later.
class Planner {
public:
    explicit Planner(const FixtureSpec& spec) : spec_(spec) {}

    std::vector<Planned> tensors;

    // Values are uniform in [centre - spread, centre + spread). The seed depends on the name and
    // the spec's seed, not on the position, so adding or reordering tensors leaves the contents of
    // the others unchanged.
    void vector(const std::string& name, int64_t n, float centre, float spread) {
        uint64_t seed = hashName(name) ^ spec_.seed;
        tensors.push_back({name, "BF16", {n}, uint64_t(n) * 2, [=](std::ofstream& out) {
                               Rng rng(seed);
                               std::vector<uint16_t> v(static_cast<size_t>(n));
                               for (auto& x : v)
                                   x = floatToBf16(centre + spread * (2 * rng.uniform() - 1));
                               out.write(reinterpret_cast<const char*>(v.data()),
                                         std::streamsize(v.size() * 2));
                           }});
    }

    // A U8 tensor of `n` bytes, all `value`, written in 1 MB pieces.
    void filler(const std::string& name, uint64_t n, uint8_t value) {
        tensors.push_back({name, "U8", {int64_t(n)}, n, [=](std::ofstream& out) {
                               const std::vector<char> piece(size_t(1) << 20, char(value));
                               for (uint64_t left = n; left > 0;) {
                                   // The last piece may be shorter: 2.5 MB goes out as 1, 1 and
                                   // 0.5 MB, and n = 0 writes nothing.
                                   const uint64_t count = std::min<uint64_t>(left, piece.size());
                                   out.write(piece.data(), std::streamsize(count));
                                   left -= count;
                               }
                           }});
    }

    // A linear map [rows, cols] whose outputs have roughly unit scale for unit-scale inputs.
    void linear(const std::string& module, int64_t rows, int64_t cols, bool dense = false) {
        // The three tensors of a quantized map derive their streams from this one seed.
        const uint64_t seed = hashName(module) ^ spec_.seed;
        // An output sums `cols` products; with weights of deviation 1 / sqrt(cols) and unit
        // inputs, the sum has a variance near 1.
        const float sigma = 1.0f / std::sqrt(float(cols));
        if (dense) {
            tensors.push_back({module + ".weight",
                               "BF16",
                               {rows, cols},
                               uint64_t(rows * cols) * 2,
                               [=](std::ofstream& out) {
                                   Rng rng(seed);
                                   std::vector<uint16_t> row(static_cast<size_t>(cols));
                                   for (int64_t r = 0; r < rows; ++r) {
                                       // A uniform value in [-1, 1) has deviation 1 / sqrt(3),
                                       // about 0.577, so the factor 1.7 brings the weights to
                                       // about sigma. One row at a time is held in memory.
                                       for (auto& x : row)
                                           x = floatToBf16(sigma * 1.7f * (2 * rng.uniform() - 1));
                                       out.write(reinterpret_cast<const char*>(row.data()),
                                                 std::streamsize(row.size() * 2));
                                   }
                               }});
            return;
        }
        // Overrides are keyed without the model prefix, such as "layers.0.mlp.gate_proj" or
        // "embed_tokens". The key starts at "layers." if that occurs, otherwise after the 21
        // prefix characters; a shorter module name without "layers." would make substr throw.
        QuantSpec q{spec_.bits, spec_.groupSize};
        if (auto it = spec_.overrides.find(module.substr(
                module.find("layers.") == std::string::npos ? prefixLength() : module.find("layers.")));
            it != spec_.overrides.end())
            q = it->second;
        // With 2560 columns, 4 bits and groups of 64, a row has 320 words and 40 groups. Both
        // divisions drop remainders, so the columns have to fill whole words and whole groups.
        const int64_t wordsPerRow = cols * q.bits / 32, groups = cols / q.groupSize;
        // The highest code, 15 for 4 bits.
        const int levels = (1 << q.bits) - 1;
        tensors.push_back({module + ".weight",
                           "U32",
                           {rows, wordsPerRow},
                           uint64_t(rows * wordsPerRow) * 4,
                           [=](std::ofstream& out) {
                               // Uniformly random codes: any bit pattern is a valid row.
                               Rng rng(seed);
                               // A 512 KB buffer, refilled until the tensor is complete.
                               std::vector<uint64_t> buf(size_t(1) << 16);
                               uint64_t left = uint64_t(rows * wordsPerRow) * 4;
                               while (left) {
                                   // `n` counts bytes while the generator yields 8 at a time, so
                                   // the refill rounds up: 12 bytes left draw two words and write
                                   // 12 bytes of them.
                                   size_t n = size_t(std::min<uint64_t>(left, buf.size() * 8));
                                   for (size_t i = 0; i < (n + 7) / 8; ++i)
                                       buf[i] = rng.next();
                                   out.write(reinterpret_cast<const char*>(buf.data()), std::streamsize(n));
                                   left -= n;
                               }
                           }});
        // Makes the filler for either tensor. Both fillers replay the same stream and compute
        // scales and biases together, keeping one, because a bias is derived from the scale of its
        // own group.
        auto scales = [=](bool biases) {
            return [=](std::ofstream& out) {
                // The offset of 1 keeps this stream apart from the one that produced the codes.
                Rng rng(seed + 1);
                std::vector<uint16_t> s(static_cast<size_t>(rows * groups)), b(size_t(rows * groups));
                // Random codes spread by about levels / 3.46 around their middle, so a scale near
                // sigma * 3.4 / levels gives weights of roughly sigma. The magnitude varies from
                // half to one and a half times that.
                for (size_t i = 0; i < s.size(); ++i) {
                    // Signed scales, as the converter produces; the bias centres the codes on zero.
                    float mag = sigma * 3.4f / float(levels) * (0.5f + rng.uniform());
                    float scale = (rng.next() & 1) ? mag : -mag;
                    s[i] = floatToBf16(scale);
                    // With 4 bits and a scale of 0.01 the bias is -0.075, so codes 0 to 15 map to
                    // -0.075 to 0.075; a jitter of up to a tenth of sigma is added. A negative
                    // scale flips both signs.
                    b[i] = floatToBf16(-scale * float(levels) / 2 + sigma * 0.1f * (2 * rng.uniform() - 1));
                }
                const auto& v = biases ? b : s;
                out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * 2));
            };
        };
        tensors.push_back(
            {module + ".scales", "BF16", {rows, groups}, uint64_t(rows * groups) * 2, scales(false)});
        tensors.push_back(
            {module + ".biases", "BF16", {rows, groups}, uint64_t(rows * groups) * 2, scales(true)});
    }

    static size_t prefixLength() { return std::string("language_model.model.").size(); }

private:
    // Held by reference, so the spec must outlive the planning calls. The fillers copy what they
    // need and use neither the spec nor the planner.
    const FixtureSpec& spec_;
};

// Both the config text and the tensor shapes take the layer kinds from here, which keeps them in
// agreement. An explicit list is returned as it is and needs an entry for each of numLayers
// layers, since writeModelFolder indexes it by layer.
std::vector<LayerKind> layerTypesOf(const FixtureSpec& s) {
    if (!s.layerTypes.empty())
        return s.layerTypes;
    std::vector<LayerKind> t;
    // Without a list, layers 2, 5, 8 and so on are full, the rest sliding.
    for (int i = 0; i < s.numLayers; ++i)
        t.push_back(i % 3 == 2 ? LayerKind::Full : LayerKind::Sliding);
    return t;
}

// Serves both toConfig and the config.json of a written folder, so the config in memory and the
// one on disk come from the same text.
std::string configJson(const FixtureSpec& s) {
    auto types = layerTypesOf(s);
    std::string lt = "[";
    for (size_t i = 0; i < types.size(); ++i)
        lt += std::string(i ? ", " : "") +
              (types[i] == LayerKind::Full ? "\"full_attention\"" : "\"sliding_attention\"");
    lt += "]";
    std::string quant = "{\"group_size\": " + std::to_string(s.groupSize) +
                        ", \"bits\": " + std::to_string(s.bits) + ", \"mode\": \"affine\"";
    // Puts back the prefix that Planner::linear strips for its lookup, so one override key
    // controls both the declared and the written quantization.
    for (const auto& [module, q] : s.overrides)
        quant += ", " + jsonString("language_model.model." + module) +
                 ": {\"group_size\": " + std::to_string(q.groupSize) +
                 ", \"bits\": " + std::to_string(q.bits) + "}";
    quant += "}";
    char rope[512];
    // Seventeen significant digits let a double be read back to the same value.
    std::snprintf(
        rope, sizeof rope,
        "{\"full_attention\": {\"partial_rotary_factor\": %.17g, \"rope_theta\": %.17g, \"rope_type\": "
        "\"proportional\"}, \"sliding_attention\": {\"rope_theta\": %.17g, \"rope_type\": \"default\"}}",
        s.partialRotaryFactor, s.fullTheta, s.slidingTheta);
    std::string t =
        "{\n  \"architectures\": [\"Gemma4ForConditionalGeneration\"],\n  \"model_type\": \"gemma4\",\n";
    t += "  \"audio_config\": {\"model_type\": \"gemma4_audio\"},\n  \"vision_config\": {\"model_type\": "
         "\"gemma4_vision\"},\n";
    t += "  \"boi_token_id\": 255999, \"eoi_token_id\": 258882, \"image_token_id\": 258880,\n";
    t += "  \"eos_token_id\": [1, 106, 50],\n  \"tie_word_embeddings\": true,\n";
    // The same object appears under both keys, so a reader of either one sees the same bits and
    // group size.
    t += "  \"quantization\": " + quant + ",\n  \"quantization_config\": " + quant + ",\n";
    t += "  \"text_config\": {\n";
    t += "    \"model_type\": \"gemma4_text\", \"attention_bias\": false, \"attention_k_eq_v\": false,\n";
    t += "    \"bos_token_id\": 2, \"eos_token_id\": 1, \"pad_token_id\": 0, \"enable_moe_block\": false,\n";
    t += "    \"final_logit_softcapping\": " + std::to_string(s.finalLogitSoftcap) + ",\n";
    t += "    \"global_head_dim\": " + std::to_string(s.globalHeadDim) +
         ", \"head_dim\": " + std::to_string(s.headDim) + ",\n";
    t +=
        "    \"hidden_activation\": \"gelu_pytorch_tanh\", \"hidden_size\": " + std::to_string(s.hiddenSize) +
        ",\n";
    t += "    \"hidden_size_per_layer_input\": " + std::to_string(s.perLayerInputSize) + ",\n";
    t += "    \"intermediate_size\": " + std::to_string(s.intermediateSize) + ",\n";
    t += "    \"layer_types\": " + lt + ",\n";
    t += "    \"max_position_embeddings\": 131072, \"num_attention_heads\": " + std::to_string(s.numHeads) +
         ",\n";
    t += "    \"num_global_key_value_heads\": null, \"num_experts\": null, \"top_k_experts\": null,\n";
    t += "    \"num_hidden_layers\": " + std::to_string(s.numLayers) +
         ", \"num_key_value_heads\": " + std::to_string(s.numKvHeads) + ",\n";
    t += "    \"num_kv_shared_layers\": " + std::to_string(s.numKvSharedLayers) +
         ", \"rms_norm_eps\": 1e-06,\n";
    t += std::string("    \"rope_parameters\": ") + rope + ",\n";
    t += "    \"sliding_window\": " + std::to_string(s.slidingWindow) + ", \"tie_word_embeddings\": true,\n";
    // writeModelFolder applies the same flag to the width of the MLP tensors; the two have to
    // change together.
    t += std::string("    \"use_double_wide_mlp\": ") + (s.doubleWideMlp ? "true" : "false") + ",\n";
    t += "    \"vocab_size\": " + std::to_string(s.vocabSize) +
         ", \"vocab_size_per_layer_input\": " + std::to_string(s.vocabSize) + "\n  }\n}\n";
    return t;
}

// Lays the file out as an 8-byte header length, the JSON header, then the tensor data back to
// back.
void writePlanned(const std::filesystem::path& path, const std::vector<Planned>& tensors,
                  size_t headerPadding) {
    std::string header = "{\"__metadata__\": {\"format\": \"mlx\"}";
    // Offsets count from the first byte after the header, so they don't depend on its length.
    // Tensors of 64 and 32 bytes get [0, 64] and [64, 96].
    uint64_t offset = 0;
    for (const auto& t : tensors) {
        header += ", " + jsonString(t.name) + ": {\"dtype\": \"" + t.dtype +
                  "\", \"shape\": " + shapeJson(t.shape) + ", \"data_offsets\": [" + std::to_string(offset) +
                  ", " + std::to_string(offset + t.bytes) + "]}";
        offset += t.bytes;
    }
    header += "}";
    // Trailing spaces are valid JSON whitespace and are counted in the length, so they move the
    // start of the data without changing any offset.
    header.append(headerPadding, ' ');
    std::ofstream out(path, std::ios::binary);
    uint64_t n = header.size();
    // Written in the machine's byte order, which is what the format expects on a little-endian
    // machine.
    out.write(reinterpret_cast<const char*>(&n), 8);
    out << header;
    // The order must be the one used for the header, since the data carries no names of its own.
    for (const auto& t : tensors)
        t.fill(out);
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

// A full-size spec. The number of layer kinds pushed below has to match numLayers, and sharing 18
// of 42 layers makes layer 24 the first shared one.
FixtureSpec FixtureSpec::e4b() {
    FixtureSpec s;
    s.hiddenSize = 2560;
    s.numLayers = 42;
    s.intermediateSize = 10240;
    s.numHeads = 8;
    s.numKvHeads = 2;
    s.headDim = 256;
    s.globalHeadDim = 512;
    s.slidingWindow = 512;
    s.numKvSharedLayers = 18;
    s.perLayerInputSize = 256;
    s.vocabSize = 262144;
    // Starts from an empty list so that the pushes define all 42 entries: full at 5, 11, up to 41,
    // seven in total.
    s.layerTypes.clear();
    for (int i = 0; i < 42; ++i)
        s.layerTypes.push_back(i % 6 == 5 ? LayerKind::Full : LayerKind::Sliding);
    s.withVisionTensors = false;
    return s;
}

// Goes through the JSON text and the ordinary parser rather than copying fields, so the result
// reflects whatever the parser derives from that text.
ModelConfig FixtureSpec::toConfig() const {
    return ModelConfig::parse(configJson(*this));
}

std::string chatTemplateText(bool emptyThoughtChannel) {
    // A doubled backslash reaches the template as an escape inside a Jinja string and prints a
    // newline; a plain \n is a line break in the template source, which the dashes in the tags
    // trim away.
    std::string t =
        "{{- bos_token -}}\n"
        "{%- if messages[0]['role'] == 'system' -%}\n"
        "  {%- if enable_thinking is defined and enable_thinking -%}{{- '<|turn>system\\n<|think|>' -}}\n"
        "  {%- else -%}{{- '<|turn>system\\n' -}}{%- endif -%}\n"
        "  {{- messages[0]['content'] | trim -}}{{- '<turn|>\\n' -}}\n"
        "  {%- set loop_messages = messages[1:] -%}\n"
        "{%- else -%}{%- set loop_messages = messages -%}{%- endif -%}\n"
        "{%- for message in loop_messages -%}\n"
        "  {%- set role = 'model' if message['role'] == 'assistant' else message['role'] -%}\n"
        "  {{- '<|turn>' + role + '\\n' + (message['content'] | trim) + '<turn|>\\n' -}}\n"
        "{%- endfor -%}\n"
        "{%- if add_generation_prompt -%}\n"
        "  {{- '<|turn>model\\n' -}}\n";
    // Sits inside the generation prompt branch, after the model turn opens. An undefined
    // enable_thinking is false in Jinja, so the empty channel is emitted then as well.
    if (emptyThoughtChannel)
        t += "  {%- if not enable_thinking -%}{{- '<|channel>thought\\n<channel|>' -}}{%- endif -%}\n";
    t += "{%- endif -%}\n";
    return t;
}

// Builds a vocabulary of 640 ids in fixed ranges: placeholders, markers and whitespace runs below
// 238, byte tokens at 238 to 493, single characters at 494 to 591, merge results at 592 to 626,
// and fillers up to 639.
std::string syntheticTokenizerJson() {
    std::vector<std::string> pieces(640);
    std::vector<bool> special(640, false), added(640, false);
    for (int i = 0; i < 238; ++i) {
        pieces[size_t(i)] = "<unused" + std::to_string(i) + ">";
        added[size_t(i)] = true;
    }
    // These overwrite the placeholders at their ids, so the loop above has to run first.
    const std::pair<int, const char*> markers[] = {{0, "<pad>"},
                                                   {1, "<eos>"},
                                                   {2, "<bos>"},
                                                   {3, "<unk>"},
                                                   {46, "<|tool>"},
                                                   {47, "<tool|>"},
                                                   {48, "<|tool_call>"},
                                                   {49, "<tool_call|>"},
                                                   {50, "<|tool_response>"},
                                                   {51, "<tool_response|>"},
                                                   {52, "<|\"|>"},
                                                   {98, "<|think|>"},
                                                   {100, "<|channel>"},
                                                   {101, "<channel|>"},
                                                   {105, "<|turn>"},
                                                   {106, "<turn|>"}};
    for (const auto& [id, text] : markers) {
        pieces[size_t(id)] = text;
        special[size_t(id)] = true;
    }
    // A run of k newlines has id 106 + k: three newlines are 109, and the longest run, 31, is 137.
    for (int k = 1; k <= 31; ++k)
        pieces[size_t(106 + k)] = std::string(size_t(k), '\n');
    // Runs of "▁" start at length 2, id 138, right after the newline runs, and end at 167. A
    // single "▁" gets its own entry among the characters.
    for (int k = 2; k <= 31; ++k) {
        std::string s;
        for (int j = 0; j < k; ++j)
            s += "\xE2\x96\x81";
        pieces[size_t(136 + k)] = s;
    }
    // Byte 0x41 becomes "<0x41>" at id 238 + 65 = 303. Covering all 256 values gives byte fallback
    // a token for any input byte.
    for (int b = 0; b < 256; ++b) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "<0x%02X>", b);
        pieces[size_t(238 + b)] = buf;
    }
    int id = 494;
    pieces[size_t(id++)] = "\xE2\x96\x81"; // "▁"
    // Printable ASCII without the space, which the normalizer turns into "▁" before lookup.
    for (int c = 0x21; c <= 0x7E; ++c)
        pieces[size_t(id++)] = std::string(1, char(c));
    for (const char* s : {"\xC3\xA9", "\xE6\x97\xA5", "\xE6\x9C\xAC"}) // é 日 本
        pieces[size_t(id++)] = s;
    // Merges in rank order; each result is a new vocabulary entry.
    const std::pair<const char*, const char*> merges[] = {{"h", "e"},
                                                          {"l", "l"},
                                                          {"he", "ll"},
                                                          {"hell", "o"},
                                                          {"\xE2\x96\x81", "w"},
                                                          {"o", "r"},
                                                          {"\xE2\x96\x81w", "or"},
                                                          {"l", "d"},
                                                          {"\xE2\x96\x81wor", "ld"},
                                                          {"\xE2\x96\x81", "t"},
                                                          {"\xE2\x96\x81t", "he"},
                                                          {"i", "n"},
                                                          {"e", "r"},
                                                          {"\xE2\x96\x81", "a"},
                                                          {"a", "b"},
                                                          {"b", "c"},
                                                          {"ab", "c"},
                                                          {"a", "a"},
                                                          {"aa", "aa"},
                                                          {"s", "y"},
                                                          {"sy", "s"},
                                                          {"sys", "t"},
                                                          {"e", "m"},
                                                          {"syst", "em"},
                                                          {"u", "s"},
                                                          {"us", "er"},
                                                          {"m", "o"},
                                                          {"mo", "d"},
                                                          {"mod", "e"},
                                                          {"mode", "l"},
                                                          {"c", "a"},
                                                          {"ca", "f"},
                                                          {"caf", "\xC3\xA9"},
                                                          {"\xE6\x97\xA5", "\xE6\x9C\xAC"},
                                                          {"\xE2\x96\x81", "\xE2\x96\x81"}};
    std::string mergeJson = "[";
    bool firstMerge = true;
    // Position is rank, and both halves of a pair must already be pieces: "he" and "ll" are made
    // by the first two merges before the third joins them. "hello" thus goes through "he", "ll",
    // "hell" and "hello".
    for (const auto& [a, b] : merges) {
        pieces[size_t(id++)] = std::string(a) + b;
        mergeJson += std::string(firstMerge ? "" : ", ") + "[" + jsonString(a) + ", " + jsonString(b) + "]";
        firstMerge = false;
    }
    mergeJson += "]";
    // Fills the remaining ids, so that no piece is left as an empty string.
    while (id < 640) {
        pieces[size_t(id)] = "<extra" + std::to_string(id) + ">";
        ++id;
    }

    std::string addedJson = "[";
    bool first = true;
    // Ids 0 to 167 are listed as added tokens; the markers alone carry special = true, so newline
    // and "▁" runs stay part of decoded text.
    for (int i = 0; i < 168; ++i) {
        if (!added[size_t(i)] && !special[size_t(i)] && !(i >= 107 && i <= 167))
            continue;
        addedJson += std::string(first ? "" : ", ") + "{\"id\": " + std::to_string(i) +
                     ", \"content\": " + jsonString(pieces[size_t(i)]) +
                     ", \"single_word\": false, \"lstrip\": false, \"rstrip\": false, \"normalized\": false, "
                     "\"special\": " +
                     (special[size_t(i)] ? "true" : "false") + "}";
        first = false;
    }
    addedJson += "]";
    // Each piece maps to its index. Escaping matters here, since the pieces include the quote, the
    // backslash and runs of newlines.
    std::string vocab = "{";
    for (int i = 0; i < 640; ++i)
        vocab += std::string(i ? ", " : "") + jsonString(pieces[size_t(i)]) + ": " + std::to_string(i);
    vocab += "}";
    // The normalizer replaces spaces before BPE runs, which is why the merges are spelled with
    // "▁"; the decoder turns it back into a space. The byte_fallback flag is what brings the byte
    // tokens into play.
    return "{\"version\": \"1.0\", \"truncation\": null, \"padding\": null, \"added_tokens\": " + addedJson +
           ", \"normalizer\": {\"type\": \"Replace\", \"pattern\": {\"String\": \" \"}, \"content\": "
           "\"\xE2\x96\x81\"}"
           ", \"pre_tokenizer\": {\"type\": \"Split\", \"pattern\": {\"String\": \" \"}, \"behavior\": "
           "\"MergedWithPrevious\", \"invert\": false}"
           ", \"post_processor\": {\"type\": \"TemplateProcessing\", \"single\": [{\"SpecialToken\": "
           "{\"id\": "
           "\"<bos>\", \"type_id\": 0}}, {\"Sequence\": {\"id\": \"A\", \"type_id\": 0}}]}"
           ", \"decoder\": {\"type\": \"Sequence\", \"decoders\": [{\"type\": \"Replace\", \"pattern\": "
           "{\"String\": "
           "\"\xE2\x96\x81\"}, \"content\": \" \"}, {\"type\": \"ByteFallback\"}, {\"type\": \"Fuse\"}]}"
           ", \"model\": {\"type\": \"BPE\", \"dropout\": null, \"unk_token\": \"<unk>\", "
           "\"continuing_subword_prefix\": null, \"end_of_word_suffix\": null, \"fuse_unk\": true, "
           "\"byte_fallback\": true, \"ignore_merges\": false, \"vocab\": " +
           vocab + ", \"merges\": " + mergeJson + "}}\n";
}

// Plans all tensors first, then writes them in one pass, and last the small text files. Existing
// files of the same names are overwritten; ensureModelFolder supplies the protection against that.
void writeModelFolder(const std::filesystem::path& folder, const FixtureSpec& s) {
    std::filesystem::create_directories(folder);
    const std::string pre = "language_model.model.";
    const auto types = layerTypesOf(s);
    const int L = s.numLayers, H = s.hiddenSize, P = s.perLayerInputSize;
    // Layers from this index on reuse keys and values of earlier ones: 42 layers with 18 shared
    // give 24.
    const int firstShared = L - s.numKvSharedLayers;
    Planner plan(s);
    if (s.withVisionTensors) {
        plan.vector("vision_tower.encoder.layers.0.norm.weight", 32, 1.0f, 0.1f);
        plan.linear("embed_vision.embedding_projection", 64, 64);
        plan.vector("audio_tower.output_proj.bias", 16, 0.0f, 0.1f);
    }
    // Large towers sit before the text tensors, among them and after them, as they may in a real file.
    if (s.towerBytes > 0)
        plan.filler("audio_tower.subsample_conv_projection.weight", s.towerBytes, 0xA5);
    plan.linear(pre + "embed_tokens", s.vocabSize, H);
    if (P > 0) {
        // A row holds P values for each layer; 42 layers of 256 make 10752 columns.
        plan.linear(pre + "embed_tokens_per_layer", s.vocabSize, int64_t(L) * P);
        plan.linear(pre + "per_layer_model_projection", int64_t(L) * P, H, s.densePerLayerProjection);
        plan.vector(pre + "per_layer_projection_norm.weight", P, 1.0f, 0.2f);
    }
    plan.vector(pre + "norm.weight", H, 1.0f, 0.2f);
    for (int i = 0; i < L; ++i) {
        const std::string lp = pre + "layers." + std::to_string(i) + ".";
        // Full and sliding layers differ in head size and therefore in the shapes of their
        // attention tensors. With 8 heads, a size of 512 gives q_proj 4096 rows and 256 gives
        // 2048.
        const int D = types[size_t(i)] == LayerKind::Full ? s.globalHeadDim : s.headDim;
        const int F = s.doubleWideMlp && i >= firstShared ? 2 * s.intermediateSize : s.intermediateSize;
        // Shared layers get no key and value tensors of their own unless the spec asks to keep
        // them.
        const bool kv = i < firstShared || s.sharedLayersKeepKv;
        // Scores are not divided by sqrt(D): trained q/k norm weights keep them moderate, and so do these,
        // or softmax turns into an argmax that flips on rounding noise.
        const float qkNorm = std::pow(float(D), -0.25f);
        plan.vector(lp + "input_layernorm.weight", H, 1.0f, 0.2f);
        plan.vector(lp + "post_attention_layernorm.weight", H, 1.0f, 0.2f);
        plan.vector(lp + "pre_feedforward_layernorm.weight", H, 1.0f, 0.2f);
        plan.vector(lp + "post_feedforward_layernorm.weight", H, 1.0f, 0.2f);
        plan.linear(lp + "self_attn.q_proj", int64_t(s.numHeads) * D, H);
        if (kv) {
            plan.linear(lp + "self_attn.k_proj", int64_t(s.numKvHeads) * D, H);
            plan.linear(lp + "self_attn.v_proj", int64_t(s.numKvHeads) * D, H);
            plan.vector(lp + "self_attn.k_norm.weight", D, qkNorm, 0.2f * qkNorm);
        }
        // The transpose of q_proj's shape, bringing the joined heads back to the hidden size.
        plan.linear(lp + "self_attn.o_proj", H, int64_t(s.numHeads) * D);
        // For D = 256, qkNorm is 0.25. Applied to queries and keys it scales their product by
        // 1/16, the same as dividing by sqrt(256).
        plan.vector(lp + "self_attn.q_norm.weight", D, qkNorm, 0.2f * qkNorm);
        plan.linear(lp + "mlp.gate_proj", F, H);
        plan.linear(lp + "mlp.up_proj", F, H);
        plan.linear(lp + "mlp.down_proj", H, F);
        if (P > 0) {
            plan.linear(lp + "per_layer_input_gate", P, H);
            plan.linear(lp + "per_layer_projection", H, P);
            plan.vector(lp + "post_per_layer_input_norm.weight", H, 1.0f, 0.2f);
        }
        // A single value between 0.6 and 1.0.
        plan.vector(lp + "layer_scalar", 1, 0.8f, 0.2f);
        if (s.towerBytes > 0 && i == 0)
            plan.filler("embed_vision.embedding_projection.big", s.towerBytes, 0x5A);
    }
    if (s.towerBytes > 0)
        plan.filler("vision_tower.encoder.layers.0.mlp.weight", s.towerBytes, 0xC3);
    // All tensors go into one file, so the index below maps each name to it.
    writePlanned(folder / "model.safetensors", plan.tensors, 0);

    // Sums tensor data alone, without the header or its length field.
    uint64_t total = 0;
    std::string map;
    for (const auto& t : plan.tensors) {
        total += t.bytes;
        map += std::string(map.empty() ? "" : ",\n    ") + jsonString(t.name) + ": \"model.safetensors\"";
    }
    writeText(folder / "model.safetensors.index.json",
              "{\n  \"metadata\": {\"total_size\": " + std::to_string(total) +
                  "},\n  \"weight_map\": {\n    " + map + "\n  }\n}\n");
    writeText(folder / "config.json", configJson(s));
    writeText(
        folder / "generation_config.json",
        "{\"bos_token_id\": 2, \"do_sample\": true, \"eos_token_id\": [1, 106, 50], \"pad_token_id\": 0, "
        "\"temperature\": 1.0, \"top_k\": 64, \"top_p\": 0.95}\n");
    // The tokenizer has 640 pieces whatever the spec says, so vocabSize must be at least 640 for
    // each id to have an embedding row.
    writeText(folder / "tokenizer.json", syntheticTokenizerJson());
    writeText(folder / "tokenizer_config.json",
              "{\"bos_token\": \"<bos>\", \"eos_token\": \"<eos>\", \"pad_token\": \"<pad>\", \"unk_token\": "
              "\"<unk>\", \"model_max_length\": 131072, \"tokenizer_class\": \"GemmaTokenizer\"}\n");
    writeText(folder / "processor_config.json",
              "{\"processor_class\": \"Gemma4Processor\", \"image_seq_length\": 280}\n");
    writeText(folder / "chat_template.jinja", chatTemplateText(s.emptyThoughtChannel));
}

// Writes given bytes with a header the caller can steer. Unlike writePlanned, it takes the data
// from memory and compares neither shapes nor explicit offsets with it.
void writeSafetensors(const std::filesystem::path& path, const std::vector<RawTensor>& tensors,
                      size_t headerPadding) {
    std::string header = "{\"__metadata__\": {\"format\": \"mlx\"}";
    uint64_t offset = 0;
    for (const auto& t : tensors) {
        // Exactly two entries replace the computed range as they stand; any other count, including
        // none, falls back to the running offset.
        int64_t b = t.offsets.size() == 2 ? t.offsets[0] : int64_t(offset);
        int64_t e = t.offsets.size() == 2 ? t.offsets[1] : int64_t(offset + t.bytes.size());
        header += ", " + jsonString(t.name) + ": {\"dtype\": \"" + t.dtype +
                  "\", \"shape\": " + shapeJson(t.shape) + ", \"data_offsets\": [" + std::to_string(b) +
                  ", " + std::to_string(e) + "]}";
        // Advances by the real data size even after explicit offsets. If the first tensor has 8
        // bytes but declares [0, 99], a second one without offsets still starts at 8, where its
        // data is.
        offset += t.bytes.size();
    }
    header += "}";
    header.append(headerPadding, ' ');
    std::ofstream out(path, std::ios::binary);
    uint64_t n = header.size();
    out.write(reinterpret_cast<const char*>(&n), 8);
    out << header;
    for (const auto& t : tensors)
        out.write(reinterpret_cast<const char*>(t.bytes.data()), std::streamsize(t.bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace corvane::lm::testing

namespace corvane::lm::testing {

namespace {
// The presence of this file inside a folder is what marks it as finished.
constexpr const char* kCompleteMarker = "complete";
constexpr const char* kStagingMarker = "corvane-fixture-staging";
} // namespace

// Returns false if a finished folder is already there and true after writing one. The spec isn't
// compared with an existing folder, so a changed spec needs another folder name.
bool ensureModelFolder(const std::filesystem::path& folder, const FixtureSpec& spec) {
    namespace fs = std::filesystem;
    if (fs::exists(folder / kCompleteMarker))
        return false;
    if (fs::exists(folder))
        throw std::runtime_error(folder.string() +
                                 " exists but is not a finished fixture model; it is left as "
                                 "it is: move it away or name another folder");
    // A sibling of the target, so the final rename stays within one parent directory and needs no
    // copying.
    const fs::path staging = folder.string() + ".partial";
    if (fs::exists(staging)) {
        // Only the leftover of an interrupted run of this writer is removed.
        if (!fs::exists(staging / kStagingMarker))
            throw std::runtime_error(staging.string() +
                                     " exists and was not made by this writer; it is left as it is");
        fs::remove_all(staging);
    }
    // A bare relative name has an empty parent, which create_directories must not be given.
    if (!folder.parent_path().empty())
        fs::create_directories(folder.parent_path());
    // create_directory returns false if the directory already exists, so one that appeared since
    // the check above stops the run instead of being shared.
    if (!fs::create_directory(staging))
        throw std::runtime_error("cannot create " + staging.string());
    // Written before any model data, so that a run interrupted while writing leaves a directory
    // the next run recognises and may remove.
    std::ofstream(staging / kStagingMarker) << "written by the fixture writer\n";
    writeModelFolder(staging, spec);
    // Placed before the rename, so the folder already holds its marker when it appears under its
    // final name. An exception while writing the model skips this line.
    std::ofstream(staging / kCompleteMarker) << "ok\n";
    fs::remove(staging / kStagingMarker);
    fs::rename(staging, folder); // `folder` does not exist: nothing is replaced
    return true;
}

} // namespace corvane::lm::testing
