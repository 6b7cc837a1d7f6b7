/*
 * Converts between fp32 and the 16-bit float formats, and reads, checks and produces
 * affine-quantised weight matrices. Binding looks tensors up by module path, checks dtypes and
 * shapes, and keeps pointers into the store's data, so that data must outlive the matrix. Rows are
 * then decoded from those pointers on demand, with no further bounds checks. Quantising runs the
 * other way: it picks a scale and bias per group, rounds values to codes and packs them in the bit
 * order that the row readers expect.
 */
#include "lm/Quant.h"

#include "lm/LmError.h"

#include <algorithm>
#include <cmath>

namespace corvane::lm {

uint16_t floatToBf16(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    // NaN must leave before the rounding below: 0x7F800001 would round to infinity, and 0x7FFFFFFF
    // would carry into the sign bit and become negative zero.
    if ((u & 0x7F800000u) == 0x7F800000u && (u & 0x007FFFFFu))
        return uint16_t((u >> 16) | 0x40); // quiet NaN
    // Adding just under half, plus the lowest kept bit, rounds ties to even: 0x3F808000 stays at
    // 0x3F80, while 0x3F818000 goes up to 0x3F82.
    uint32_t rounding = 0x7FFFu + ((u >> 16) & 1u);
    return uint16_t((u + rounding) >> 16);
}

float f16ToFloat(uint16_t h) {
    uint32_t sign = uint32_t(h & 0x8000) << 16;
    uint32_t exp = (h >> 10) & 0x1F;
    uint32_t mant = h & 0x3FF;
    uint32_t u;
    if (exp == 0) {
        if (mant == 0) {
            u = sign;
        } else { // subnormal: renormalise
            int e = -1;
            do {
                ++e;
                mant <<= 1;
            } while (!(mant & 0x400));
            // The loop shifts the leading one up to the implicit bit and e ends one below the
            // number of shifts. For h = 1 there are ten shifts, e is 9 and the exponent field is
            // 103, which is 2^-24.
            u = sign | uint32_t(127 - 15 - e) << 23 | (mant & 0x3FF) << 13;
        }
    } else if (exp == 31) {
        u = sign | 0x7F800000u | mant << 13;
    } else {
        // 112 is the difference between the exponent biases, 127 - 15.
        u = sign | (exp + 112) << 23 | mant << 13;
    }
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

uint16_t floatToF16(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    uint32_t sign = (u >> 16) & 0x8000;
    int exp = int((u >> 23) & 0xFF) - 127 + 15;
    uint32_t mant = u & 0x7FFFFF;
    if (((u >> 23) & 0xFF) == 0xFF)
        return uint16_t(sign | 0x7C00 | (mant ? 0x200 : 0));
    if (exp >= 31)
        return uint16_t(sign | 0x7C00);
    if (exp <= 0) {
        // Magnitudes below 2^-25 are less than half the smallest subnormal, so they become a zero
        // that keeps its sign.
        if (exp < -10)
            return uint16_t(sign);
        // A subnormal result has no implicit one, so it is made explicit before shifting. For
        // 2^-15, exp is 0, the shift is 14 and the result is 0x200. Rounding up to 0x400 correctly
        // gives the smallest normal number.
        mant |= 0x800000;
        int shift = 14 - exp;
        uint32_t half = mant >> shift;
        uint32_t rem = mant & ((1u << shift) - 1);
        uint32_t mid = 1u << (shift - 1);
        if (rem > mid || (rem == mid && (half & 1)))
            ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = sign | uint32_t(exp) << 10 | mant >> 13;
    uint32_t rem = mant & 0x1FFF;
    // Ties go to the even neighbour. 65520 lies midway between 65504 and 65536; its kept bits are
    // odd, so it carries up to 0x7C00, infinity.
    if (rem > 0x1000 || (rem == 0x1000 && (half & 1)))
        ++half; // may carry into the exponent, which is the right result
    return uint16_t(half);
}

float readFloat(const std::byte* base, DType type, size_t i) {
    switch (type) {
    case DType::F32: {
        float f;
        std::memcpy(&f, base + 4 * i, 4);
        return f;
    }
    case DType::BF16: {
        uint16_t h;
        std::memcpy(&h, base + 2 * i, 2);
        return bf16ToFloat(h);
    }
    case DType::F16: {
        uint16_t h;
        std::memcpy(&h, base + 2 * i, 2);
        return f16ToFloat(h);
    }
    default:
        return 0.0f; // rejected at bind time
    }
}

uint32_t WeightMatrix::code(int r, int c) const {
    const auto* row = reinterpret_cast<const uint8_t*>(codes) + size_t(r) * rowBytes;
    size_t bit = size_t(c) * bits;
    size_t byte = bit / 8;
    unsigned shift = bit % 8;
    uint32_t v = 0;
    unsigned need = shift + bits;
    // Gathers just the bytes the code touches, so the last code of a row does not read past it.
    // With 6 bits and c = 1, the code starts at bit 6, needs 12 bits from byte 0 and takes two
    // bytes.
    for (unsigned k = 0; k * 8 < need; ++k)
        v |= uint32_t(row[byte + k]) << (8 * k);
    return (v >> shift) & ((1u << bits) - 1);
}

void WeightMatrix::dequantRow(int r, float* out) const {
    if (!quantized) {
        for (int c = 0; c < cols; ++c)
            out[c] = readFloat(dense, denseType, size_t(r) * cols + c);
        return;
    }
    const auto* row = reinterpret_cast<const uint8_t*>(codes) + size_t(r) * rowBytes;
    for (int g = 0; g < groups(); ++g) {
        float s = scale(r, g), b = bias(r, g);
        int c0 = g * groupSize;
        if (bits == 4) {
            // Two columns share a byte, the earlier one in the low nibble, so this loop relies on
            // an even group size.
            for (int c = c0; c < c0 + groupSize; c += 2) {
                uint8_t byte = row[c / 2];
                out[c] = s * float(byte & 0xF) + b;
                out[c + 1] = s * float(byte >> 4) + b;
            }
        } else if (bits == 8) {
            for (int c = c0; c < c0 + groupSize; ++c)
                out[c] = s * float(row[c]) + b;
        } else {
            for (int c = c0; c < c0 + groupSize; ++c)
                out[c] = s * float(code(r, c)) + b;
        }
    }
}

size_t WeightMatrix::byteSize() const {
    if (!quantized)
        return size_t(rows) * cols * dtypeSize(denseType);
    // The factor 2 covers scales and biases. A row of 64 columns at 4 bits with one bf16 group
    // takes 32 + 4 = 36 bytes. The second layout for the x86 kernels is not counted.
    return size_t(rows) * (rowBytes + 2 * groups() * dtypeSize(scaleType));
}

namespace {

std::string shapeText(const std::vector<int64_t>& shape) {
    std::string s = "[";
    for (size_t i = 0; i < shape.size(); ++i)
        s += (i ? ", " : "") + std::to_string(shape[i]);
    return s + "]";
}

void checkShape(const TensorView& t, std::vector<int64_t> expected) {
    if (t.shape != expected)
        throw LmError("wrong shape for tensor " + t.name + ": expected " + shapeText(expected) + ", found " +
                      shapeText(t.shape));
}

bool isFloatType(DType t) {
    return t == DType::F32 || t == DType::BF16 || t == DType::F16;
}

} // namespace

WeightMatrix bindWeight(const WeightStore& store, const std::string& path, int rows, int cols,
                        const std::optional<QuantizationConfig>& quant) {
    WeightMatrix m;
    m.name = path;
    m.rows = rows;
    m.cols = cols;
    const TensorView& w = store.require(path + ".weight");
    const TensorView* scales = store.find(path + ".scales");
    if (!scales) {
        if (!isFloatType(w.dtype))
            throw LmError("tensor " + w.name + " has dtype " + std::string(dtypeName(w.dtype)) +
                          " but no scales");
        checkShape(w, {rows, cols});
        m.dense = w.data;
        m.denseType = w.dtype;
        return m;
    }
    const TensorView& biases = store.require(path + ".biases");
    QuantSpec spec = quant ? quant->specFor(path) : QuantSpec{};
    m.quantized = true;
    m.bits = spec.bits;
    m.groupSize = spec.groupSize;
    // Each row must fill whole 32-bit words and whole groups, which lets rows be addressed by
    // rowBytes alone. 100 columns at 4 bits make 400 bits, which leaves 16 over, and are refused.
    if ((int64_t(cols) * spec.bits) % 32 != 0 || cols % spec.groupSize != 0)
        throw LmError("tensor " + w.name + ": " + std::to_string(cols) + " columns do not fit " +
                      std::to_string(spec.bits) + "-bit groups of " + std::to_string(spec.groupSize));
    if (w.dtype != DType::U32)
        throw LmError("tensor " + w.name + ": quantised weight must be U32, found " +
                      std::string(dtypeName(w.dtype)));
    checkShape(w, {rows, int64_t(cols) * spec.bits / 32});
    checkShape(*scales, {rows, cols / spec.groupSize});
    checkShape(biases, {rows, cols / spec.groupSize});
    // One scaleType serves both arrays when they are read, so their dtypes must agree.
    if (!isFloatType(scales->dtype) || biases.dtype != scales->dtype)
        throw LmError("tensor " + scales->name + ": scales and biases must share a floating dtype");
    m.rowBytes = size_t(cols) * spec.bits / 8;
    m.codes = w.data;
    m.scales = scales->data;
    m.biases = biases.data;
    m.scaleType = scales->dtype;
    return m;
}

std::vector<float> loadVector(const WeightStore& store, const std::string& name, int64_t length) {
    const TensorView& t = store.require(name);
    if (!isFloatType(t.dtype))
        throw LmError("tensor " + name + " must be floating point, found " + std::string(dtypeName(t.dtype)));
    // The rank is checked too: a [1, length] tensor has the right element count but is refused.
    if (t.numel() != length || t.shape.size() != 1)
        throw LmError("wrong shape for tensor " + name + ": expected [" + std::to_string(length) +
                      "], found " + shapeText(t.shape));
    std::vector<float> v(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i)
        v[size_t(i)] = readFloat(t.data, t.dtype, size_t(i));
    return v;
}

std::vector<uint32_t> packCodes(const std::vector<uint32_t>& codes, int bits) {
    std::vector<uint32_t> words((codes.size() * bits + 31) / 32, 0);
    for (size_t j = 0; j < codes.size(); ++j) {
        size_t bit = j * bits;
        // The 64-bit value keeps the bits that cross a word boundary. With 6 bits, code 5 starts
        // at bit 30: two bits go into word 0 and four into word 1.
        uint64_t v = uint64_t(codes[j]) << (bit % 32);
        words[bit / 32] |= uint32_t(v);
        if ((bit % 32) + bits > 32)
            words[bit / 32 + 1] |= uint32_t(v >> 32);
    }
    return words;
}

QuantizedData quantizeAffine(const float* w, int rows, int cols, int bits, int groupSize) {
    QuantizedData q;
    const int groups = cols / groupSize;
    const float levels = float((1 << bits) - 1);
    std::vector<uint32_t> codes(static_cast<size_t>(cols));
    for (int r = 0; r < rows; ++r) {
        for (int g = 0; g < groups; ++g) {
            const float* x = w + size_t(r) * cols + size_t(g) * groupSize;
            float lo = *std::min_element(x, x + groupSize);
            float hi = *std::max_element(x, x + groupSize);
            // The edge of larger magnitude is hit exactly; the scale points away from it.
            float edge = std::fabs(hi) >= std::fabs(lo) ? hi : lo;
            float other = edge == hi ? lo : hi;
            // The scale is negative when the edge is the maximum. A 4-bit group spanning -1 to 3
            // has edge 3 and scale -4/15, so 3 gets code 0 and -1 gets code 15.
            float scale = (other - edge) / levels;
            // A constant group has no span, and a zero scale would divide by zero below.
            if (scale == 0.0f)
                scale = 1e-8f;
            uint16_t sb = floatToBf16(scale), bb = floatToBf16(edge);
            // Codes are fitted to the scale and bias after bf16 rounding, because those are the
            // values decoding will use.
            float s = bf16ToFloat(sb), b = bf16ToFloat(bb);
            for (int c = 0; c < groupSize; ++c) {
                float code = std::nearbyint((x[c] - b) / s);
                // Rounded scales can push a code past either end, and an oversized code would
                // spill into its neighbours when packed.
                codes[size_t(g) * groupSize + c] = uint32_t(std::clamp(code, 0.0f, levels));
            }
            q.scales.push_back(sb);
            q.biases.push_back(bb);
        }
        // Packing row by row starts each row on a fresh word.
        auto words = packCodes(codes, bits);
        q.words.insert(q.words.end(), words.begin(), words.end());
    }
    return q;
}

} // namespace corvane::lm
