#pragma once

#include "lm/ModelConfig.h"
#include "lm/Safetensors.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace corvane::lm {

inline float bf16ToFloat(uint16_t h) {
    uint32_t u = uint32_t(h) << 16;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

uint16_t floatToBf16(float f); // round to nearest even; NaN stays NaN
float f16ToFloat(uint16_t h);
uint16_t floatToF16(float f);

// Reads element i of a tensor of a floating dtype (F32, F16, BF16) at any alignment.
float readFloat(const std::byte* base, DType type, size_t i);

// A [rows, cols] weight as stored in the checkpoint: MLX affine-quantised (codes + scales + biases, groups
// along each row) or dense floating point. A view into mapped memory: immutable, shared by all threads.
struct WeightMatrix {
    std::string name;
    int rows = 0;
    int cols = 0;
    bool quantized = false;
    int bits = 0;
    int groupSize = 0;
    size_t rowBytes = 0;               // packed codes per row
    const std::byte* codes = nullptr;  // quantised: rows * rowBytes
    const std::byte* scales = nullptr; // quantised: [rows, cols / groupSize]
    const std::byte* biases = nullptr;
    DType scaleType = DType::BF16;
    const std::byte* dense = nullptr; // dense: [rows, cols]
    DType denseType = DType::BF16;
    // A second layout of a 4-bit matrix of group 64 with bf16 scales, made at load for the x86 kernels
    // (RowGroups): rows in groups of 8; each 64-value block of a group is 8 steps of 32 bytes, step s
    // holding bytes 4s to 4s + 3 of the block's codes in each of the 8 rows; and per block the 8 rows'
    // scales and biases, side by side. Null when the matrix has none.
    const std::byte* groupCodes = nullptr;   // [rows / 8][cols / 64][8 steps][8 rows][4 bytes]
    const uint16_t* groupScales = nullptr;   // bf16 [rows / 8][cols / 64][8 rows]
    const uint16_t* groupBiases = nullptr;

    int groups() const { return cols / groupSize; }
    float scale(int r, int g) const { return readFloat(scales, scaleType, size_t(r) * groups() + g); }
    float bias(int r, int g) const { return readFloat(biases, scaleType, size_t(r) * groups() + g); }
    // Code c of row r, unsigned in [0, 2^bits).
    uint32_t code(int r, int c) const;
    // Row r as fp32: scale * code + bias per group, or the dense values.
    void dequantRow(int r, float* out) const;
    // Bytes streamed by one full pass over the matrix.
    size_t byteSize() const;
};

// Binds module `path` (without ".weight") to a [rows, cols] matrix: quantised iff "<path>.scales" exists,
// with bits and group size from `quant` (overrides first), cross-checked against the stored shapes.
// Throws LmError naming the tensor on any mismatch.
WeightMatrix bindWeight(const WeightStore& store, const std::string& path, int rows, int cols,
                        const std::optional<QuantizationConfig>& quant);

// A 1-D floating vector (norm weights, scalars) converted to fp32; checks its length.
std::vector<float> loadVector(const WeightStore& store, const std::string& name, int64_t length);

// MLX affine quantisation of a [rows, cols] fp32 matrix, as the converter does it. Used to build fixtures
// and to check round trips.
struct QuantizedData {
    std::vector<uint32_t> words;  // [rows, cols * bits / 32]
    std::vector<uint16_t> scales; // bf16 [rows, cols / groupSize]
    std::vector<uint16_t> biases;
};
QuantizedData quantizeAffine(const float* w, int rows, int cols, int bits, int groupSize);
// Packs codes (each < 2^bits) of one row into little-endian bit-stream words.
std::vector<uint32_t> packCodes(const std::vector<uint32_t>& codes, int bits);

} // namespace corvane::lm
