/*
 * Checks weight quantisation, the 16-bit float conversions and rotary embeddings against values
 * worked out independently. The quantisation tests pack codes or quantise random weights, look at
 * the result through a WeightMatrix and read it back with code() and dequantRow(). The rope tests
 * rotate vectors in place and compare single entries with the cosine and sine of the expected
 * angle.
 */
#include "lm/Quant.h"
#include "lm/Rope.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace corvane::lm {
namespace {

// The view only borrows q's buffers, so q must outlive it and its vectors must not be resized
// meanwhile.
WeightMatrix viewOf(const QuantizedData& q, int rows, int cols, int bits, int group) {
    WeightMatrix m;
    m.rows = rows;
    m.cols = cols;
    m.quantized = true;
    m.bits = bits;
    m.groupSize = group;
    // The division is exact only when a row fills whole bytes: 64 columns of 3 bits take 24.
    m.rowBytes = size_t(cols) * bits / 8;
    m.codes = reinterpret_cast<const std::byte*>(q.words.data());
    m.scales = reinterpret_cast<const std::byte*>(q.scales.data());
    m.biases = reinterpret_cast<const std::byte*>(q.biases.data());
    return m;
}

TEST(Quant, CodesRoundTripForEveryWidth) {
    for (int bits : {2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(bits);
        const int cols = 64, top = (1 << bits) - 1;
        std::vector<uint32_t> codes;
        std::mt19937 rng(static_cast<unsigned>(bits));
        for (int c = 0; c < cols; ++c) // both ends of the range, then random codes
            codes.push_back(c == 0       ? 0
                            : c == 1     ? uint32_t(top)
                            : c % 7 == 0 ? uint32_t(top)
                                         : rng() % uint32_t(top + 1));
        QuantizedData q;
        q.words = packCodes(codes, bits);
        // No room for padding: 64 codes of 3 bits fill exactly 6 words, so some codes straddle two
        // words, as they also do at 5 and 6 bits.
        ASSERT_EQ(q.words.size(), size_t(cols * bits / 32));
        // Group g has scale g + 1 and bias -g: a group read with another group's parameters shows.
        q.scales = {floatToBf16(1.0f)};
        q.biases = {floatToBf16(-0.5f)};
        // One group covers the row. Its scale 1 and bias -0.5 are exact in bf16, so the values can
        // be compared for equality: code 7 reads back as 6.5.
        WeightMatrix m = viewOf(q, 1, cols, bits, 64);
        std::vector<float> row(static_cast<size_t>(cols));
        m.dequantRow(0, row.data());
        for (int c = 0; c < cols; ++c) {
            EXPECT_EQ(m.code(0, c), codes[size_t(c)]) << c;
            EXPECT_EQ(row[size_t(c)], float(codes[size_t(c)]) - 0.5f) << c;
        }
    }
}

TEST(Quant, GroupsUseTheirOwnScaleAndBias) {
    for (int bits : {4, 8, 3}) {
        const int cols = 256, group = 64;
        QuantizedData q;
        // With every code 1, a value is just its group's scale plus bias. Column 130 lies in group
        // 2 and must read 3 - 20 = -17.
        q.words = packCodes(std::vector<uint32_t>(static_cast<size_t>(cols), 1u), bits);
        for (int g = 0; g < cols / group; ++g) {
            q.scales.push_back(floatToBf16(float(g + 1)));
            q.biases.push_back(floatToBf16(float(-10 * g)));
        }
        std::vector<float> row(static_cast<size_t>(cols));
        viewOf(q, 1, cols, bits, group).dequantRow(0, row.data());
        for (int c = 0; c < cols; ++c)
            ASSERT_EQ(row[size_t(c)], float(c / group + 1) - float(10 * (c / group))) << bits << " " << c;
    }
}

TEST(Quant, AffineQuantisationErrorStaysWithinAStep) {
    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.0f, 0.05f);
    for (int bits : {2, 4, 5, 8}) {
        const int rows = 6, cols = 128, group = 64;
        std::vector<float> w(static_cast<size_t>(rows) * cols);
        for (float& v : w)
            v = normal(rng);
        QuantizedData q = quantizeAffine(w.data(), rows, cols, bits, group);
        WeightMatrix m = viewOf(q, rows, cols, bits, group);
        std::vector<float> row(static_cast<size_t>(cols));
        for (int r = 0; r < rows; ++r) {
            m.dequantRow(r, row.data());
            for (int c = 0; c < cols; ++c) {
                // The magnitude is taken so that the bound holds for a scale of either sign. At 2
                // bits it comes to about 0.51 steps, at 8 bits to about 1.5.
                const float step = std::fabs(m.scale(r, c / group));
                // Half a step, plus the drift of a bf16-rounded scale over the code range.
                const float bound = step * (0.5f + float((1 << bits) - 1) / 256.0f) + 1e-6f;
                EXPECT_LE(std::fabs(row[size_t(c)] - w[size_t(r) * cols + c]), bound) << bits;
            }
        }
    }
}

TEST(Quant, Bf16AndF16Conversions) {
    const float inf = std::numeric_limits<float>::infinity();
    // This is 3 x 2^-133, whose float bits are 0x00030000. Dropping the low 16 bits leaves 3, so
    // the conversion must keep subnormals instead of flushing them to zero.
    const float subnormal = std::numeric_limits<float>::denorm_min() * 65536.0f * 3.0f;
    struct Case {
        float in;
        uint16_t bf16;
    };
    // bf16 has 7 mantissa bits, so values just above 1 are 1/128 apart. 1 + 1/256 lies midway
    // between 0x3F80 and 0x3F81 and goes down to the even one; 1 + 3/256 lies midway between
    // 0x3F81 and 0x3F82 and goes up.
    const Case cases[] = {
        {0.0f, 0x0000},       {-0.0f, 0x8000}, {1.0f, 0x3F80},      {-2.0f, 0xC000},
        {inf, 0x7F80},        {-inf, 0xFF80},  {subnormal, 0x0003}, {1.00390625f, 0x3F80} /* tie to even */,
        {1.01171875f, 0x3F82} /* tie to even, upwards */};
    for (const auto& c : cases) {
        // The bit pattern is what tells -0 from 0, since the two compare equal as floats below.
        EXPECT_EQ(floatToBf16(c.in), c.bf16) << c.in;
        EXPECT_EQ(bf16ToFloat(c.bf16), c.in == 1.00390625f ? 1.0f : c.in == 1.01171875f ? 1.015625f : c.in);
    }
    EXPECT_TRUE(std::isnan(bf16ToFloat(floatToBf16(std::nanf("")))));
    // Each of these is exactly representable in f16, so the round trip must lose nothing.
    for (float f : {0.0f, -0.0f, 1.0f, -65504.0f, 6.1035156e-05f, 5.9604645e-08f /* smallest subnormal */,
                    inf, 0.333251953125f})
        EXPECT_EQ(f16ToFloat(floatToF16(f)), f) << f;
    EXPECT_EQ(floatToF16(1e6f), 0x7C00); // overflow to infinity
}

TEST(Rope, FullLayersRotateOnlyTheFirstQuarterOfPairs) {
    const Rope rope(512, RopeParameters{1e6, 0.25, 1.0});
    // 512 values make 256 pairs, and a quarter of them is 64.
    EXPECT_EQ(rope.rotatedPairs(), 64);
    for (int64_t p : {int64_t(0), int64_t(1), int64_t(777), int64_t(100000)}) {
        // Only unrotated dimensions set: they come back bit for bit.
        std::vector<float> x(512, 0.0f);
        for (int i = 64; i < 256; ++i)
            x[size_t(i)] = x[size_t(i + 256)] = 0.01f * float(i) - 1.0f;
        std::vector<float> y = x;
        rope.apply(y.data(), 1, p);
        EXPECT_EQ(y, x) << p;
        // Pair (i, i + 256) turns by p * 1e6^(-2i/512): the exponent's denominator is 512, not 128.
        for (int i : {0, 1, 17, 63}) {
            // A unit vector isolates one pair: entry i must become the cosine and its partner the
            // sine, which also fixes the direction of the turn. Pair 0 has exponent 0 and turns by
            // p radians.
            std::vector<float> e(512, 0.0f);
            e[size_t(i)] = 1.0f;
            rope.apply(e.data(), 1, p);
            const double angle = double(p) * std::pow(1e6, -2.0 * i / 512);
            EXPECT_NEAR(e[size_t(i)], std::cos(angle), 1e-6) << i << " at " << p;
            EXPECT_NEAR(e[size_t(i + 256)], std::sin(angle), 1e-6) << i << " at " << p;
        }
    }
}

TEST(Rope, SlidingLayersRotateEveryPairOfTheirHalves) {
    const Rope rope(256, RopeParameters{10000.0, 1.0, 1.0});
    EXPECT_EQ(rope.rotatedPairs(), 128);
    // Two heads of 256 values lie end to end, and pairs stay within a head: entry 127 goes with
    // 255, and 256 + 5 with 256 + 133. One call turns both heads for the same position.
    std::vector<float> x(2 * 256, 0.0f);
    x[127] = 1.0f;     // head 0, last pair
    x[256 + 5] = 1.0f; // head 1, pair 5
    rope.apply(x.data(), 2, 1000);
    const double a127 = 1000 * std::pow(10000.0, -2.0 * 127 / 256),
                 a5 = 1000 * std::pow(10000.0, -2.0 * 5 / 256);
    EXPECT_NEAR(x[127], std::cos(a127), 1e-6);
    EXPECT_NEAR(x[255], std::sin(a127), 1e-6);
    EXPECT_NEAR(x[256 + 5], std::cos(a5), 1e-6);
    EXPECT_NEAR(x[256 + 133], std::sin(a5), 1e-6);
    // A position-0 rotation is the identity.
    std::vector<float> y{1, 2, 3, 4}, z = y;
    Rope(4, RopeParameters{10000.0, 1.0, 1.0}).apply(z.data(), 1, 0);
    EXPECT_EQ(z, y);
}

} // namespace
} // namespace corvane::lm
