#include "lm/Kernels.h"

#include "lm/RowGroups.h"
#include "lm/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace corvane::lm {
namespace {

// A quantised matrix held in memory, laid out as in a checkpoint.
struct OwnedMatrix {
    QuantizedData data;
    WeightMatrix view;
};

OwnedMatrix makeMatrix(int rows, int cols, int bits, int groupSize, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> w(size_t(rows) * cols);
    for (float& v : w)
        v = normal(rng);
    OwnedMatrix m;
    m.data = quantizeAffine(w.data(), rows, cols, bits, groupSize);
    m.view.rows = rows;
    m.view.cols = cols;
    m.view.quantized = true;
    m.view.bits = bits;
    m.view.groupSize = groupSize;
    m.view.rowBytes = size_t(cols) * bits / 8;
    m.view.codes = reinterpret_cast<const std::byte*>(m.data.words.data());
    m.view.scales = reinterpret_cast<const std::byte*>(m.data.scales.data());
    m.view.biases = reinterpret_cast<const std::byte*>(m.data.biases.data());
    return m;
}

// The matrix with a row-group copy, as the model lays out the matrices it reads through the x86 kernels.
WeightMatrix grouped(const OwnedMatrix& m, RowGroups& groups, ThreadPool& pool) {
    WeightMatrix w = m.view;
    groups.add(w, pool);
    return w;
}

std::vector<float> randomActivations(int tokens, int cols, unsigned seed, float deviation) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> normal(0.0f, deviation);
    std::vector<float> x(size_t(tokens) * cols);
    for (float& v : x)
        v = normal(rng);
    return x;
}

TEST(Kernels, FastMatmulMatchesPortableWithinInt8ActivationError) {
    const KernelTable* fast = avx2Kernels();
    if (!fast)
        GTEST_SKIP() << "this CPU has no AVX2 + FMA";
    ThreadPool pool(3);
    struct Case {
        int rows, cols, bits, group, tokens;
    };
    const Case cases[] = {{37, 256, 4, 64, 1},
                          {64, 512, 4, 128, 7},
                          {16, 192, 8, 64, 5},
                          {9, 128, 8, 128, 1},
                          // 4-bit with 8+ tokens: token-interleaved tiles; a partial token block, rows
                          // that fill no whole row tile, and a block count that leaves a partial slice
                          {37, 640, 4, 64, 19},
                          {64, 1280, 4, 128, 64},
                          {12, 96, 4, 32, 3} /* group 32: fast table falls back to the plain loop */};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.cols << " bits " << c.bits << " group "
                                          << c.group << " tokens " << c.tokens);
        auto m = makeMatrix(c.rows, c.cols, c.bits, c.group, 3);
        const auto x = randomActivations(c.tokens, c.cols, 4, 1.0f);
        std::vector<float> want(size_t(c.tokens) * c.rows), got(want.size());
        matmul(portableKernels(), m.view, x.data(), c.tokens, want.data(), pool);
        matmul(*fast, m.view, x.data(), c.tokens, got.data(), pool);
        double worst = 0, scale = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            worst = std::max(worst, double(std::fabs(got[i] - want[i])));
            scale = std::max(scale, double(std::fabs(want[i])));
        }
        EXPECT_LT(worst / scale, 1e-2);
    }
}

// What the integer kernels compute for a 4-bit row, in double: per block, the scale times the activation
// scale times the integer dot of codes and int8 values, plus the centring residual and the bias term.
// `size` gets the sum of the terms' magnitudes, which bounds the float rounding of any order of summing.
double int8Formula(const OwnedMatrix& m, int r, const QuantizedActivations& qx, int t, double& size) {
    const int blocks = m.view.cols / 64;
    double y = 0;
    size = 0;
    for (int b = 0; b < blocks; ++b) {
        const int g = b * 64 / m.view.groupSize;
        int64_t dot = 0;
        for (int i = 0; i < 64; ++i) {
            const int q = qx.q[size_t(t) * qx.cols + size_t(b) * 64 + size_t((i % 2) * 32 + i / 2)];
            dot += int64_t(m.view.code(r, b * 64 + i)) * q;
        }
        const size_t k = size_t(t) * blocks + size_t(b);
        const double product = double(m.view.scale(r, g)) * double(qx.scale[k]) * double(dot),
                     centring = double(m.view.scale(r, g)) * 8.0 * qx.residual[k],
                     bias = double(m.view.bias(r, g)) * qx.sum[k];
        y += product + centring + bias;
        size += std::fabs(product) + std::fabs(centring) + std::fabs(bias);
    }
    return y;
}

TEST(Kernels, FastFourBitKernelsComputeTheInt8FormulaToFloatRounding) {
    // Every 4-bit kernel of each table (token tiles, rows in lanes, row groups), against the formula they
    // share: a block folded with the wrong factors, or a tail left out, shows.
    std::vector<const KernelTable*> tables;
    for (const KernelTable* k : {avx2Kernels(), avx512Kernels()})
        if (k)
            tables.push_back(k);
    if (tables.empty())
        GTEST_SKIP() << "this CPU has no AVX2 + FMA";
    ThreadPool pool(3);
    struct Case {
        int rows, cols, group, tokens;
    };
    const Case cases[] = {
        {64, 2560, 64, 1},  // whole row groups, an even block count
        {37, 320, 64, 1},   // an odd block count; a partial last row group
        {3, 128, 64, 1},    // fewer rows than a row group
        {200, 256, 64, 1},  // two lines a row, as the per-layer projection's
        {48, 4416, 64, 1},  // long rows: 69 blocks, factors in chunks of 16 blocks and an odd tail
        {37, 320, 64, 3},   // a few tokens: rows in vector lanes
        {24, 192, 128, 7},  // groups of 128 (scales shared by two blocks)
        {48, 4416, 64, 5},  // long rows go in slices of blocks
        {32, 5120, 128, 2}, // slices over groups of 128
        {37, 640, 64, 19},  // token tiles
    };
    // Each matrix that can be is also read from its row groups, for 1, 3, 4 and 19 tokens.
    for (const KernelTable* k : tables)
        for (const auto& c : cases)
            for (int tokens : {c.tokens, c.tokens == 1 ? 4 : 0}) {
                auto m = makeMatrix(c.rows, c.cols, 4, c.group, 5);
                RowGroups groups;
                for (bool inGroups : {false, true}) {
                    if (tokens == 0 || (inGroups && !RowGroups::fits(m.view)))
                        continue;
                    SCOPED_TRACE(::testing::Message()
                                 << k->name << " " << c.rows << "x" << c.cols << " group " << c.group
                                 << " tokens " << tokens << (inGroups ? ", row groups" : ""));
                    const WeightMatrix w = inGroups ? grouped(m, groups, pool) : m.view;
                    const auto x = randomActivations(tokens, c.cols, 6, 2.0f);
                    QuantizedActivations qx; // as the table quantises them
                    resizeActivations(tokens, c.cols, true, qx);
                    k->quantizeRows(x.data(), 0, tokens, qx);
                    std::vector<float> got(size_t(tokens) * c.rows);
                    matmul(*k, w, x.data(), tokens, got.data(), pool);
                    for (int t = 0; t < tokens; ++t)
                        for (int r = 0; r < c.rows; ++r) {
                            double size = 0;
                            const double want = int8Formula(m, r, qx, t, size);
                            EXPECT_NEAR(got[size_t(t) * c.rows + r], want, 1e-5 * size)
                                << "row " << r << " token " << t;
                        }
                }
            }
    // One task of 1002 rows from row 1, past any group of 8; rows outside the task stay untouched.
    for (const KernelTable* k : tables) {
        SCOPED_TRACE(k->name);
        auto m = makeMatrix(1003, 2560, 4, 64, 7);
        const auto x = randomActivations(1, 2560, 8, 2.0f);
        QuantizedActivations qx;
        resizeActivations(1, 2560, true, qx);
        k->quantizeRows(x.data(), 0, 1, qx);
        std::vector<float> got(1003, -1e30f);
        k->matmulRows(m.view, x.data(), &qx, 1, got.data(), 1, 1003);
        EXPECT_EQ(got[0], -1e30f);
        for (int r = 1; r < 1003; ++r) {
            double size = 0;
            const double want = int8Formula(m, r, qx, 0, size);
            EXPECT_NEAR(got[size_t(r)], want, 1e-5 * size) << "row " << r;
        }
    }
}

TEST(Kernels, EveryBatchSizeGivesEachTokenItsOneTokenBits) {
    // A token's products come out the same bits alone or beside any number of others: rows in lanes up to
    // 7 tokens and token tiles from 8, the row groups' tiles of 1 to 3 tokens, full and partial chunks of
    // blocks, and rows that fill no whole group of 8.
    const KernelTable* k = avx2Kernels();
    if (!k)
        GTEST_SKIP() << "this CPU has no AVX2 + FMA";
    ThreadPool pool(3);
    struct Shape {
        int rows, cols;
        bool inGroups;
    };
    // Row groups: 1 to 3 tokens a tile, tasks of whole groups, and 69 blocks a row.
    for (const Shape& shape : {Shape{70, 2560, false}, Shape{37, 4416, false}, Shape{72, 2560, true},
                               Shape{40, 4416, true}}) {
        auto m = makeMatrix(shape.rows, shape.cols, 4, 64, 11);
        RowGroups groups;
        const WeightMatrix w = shape.inGroups ? grouped(m, groups, pool) : m.view;
        const auto x = randomActivations(19, shape.cols, 12, 2.0f);
        std::vector<float> alone(size_t(19) * shape.rows);
        for (int t = 0; t < 19; ++t)
            matmul(*k, w, x.data() + size_t(t) * shape.cols, 1, alone.data() + size_t(t) * shape.rows, pool);
        for (int n = 2; n <= 19; ++n)
            for (int from : {0, 19 - n}) {
                std::vector<float> together(size_t(n) * shape.rows);
                matmul(*k, w, x.data() + size_t(from) * shape.cols, n, together.data(), pool);
                EXPECT_TRUE(std::equal(together.begin(), together.end(),
                                       alone.begin() + std::ptrdiff_t(size_t(from) * shape.rows)))
                    << shape.rows << "x" << shape.cols << (shape.inGroups ? " in row groups" : "") << ", "
                    << n << " tokens from " << from;
            }
    }
}

TEST(Kernels, Avx512LaneKernelGivesTheAvx2ResultsBitForBit) {
    // For a few tokens the 512-bit table folds each row exactly as the AVX2 one does.
    const KernelTable* avx2 = avx2Kernels();
    const KernelTable* avx512 = avx512Kernels();
    if (!avx512)
        GTEST_SKIP() << "this CPU has no AVX-512 VNNI";
    ThreadPool pool(3);
    struct Case {
        int rows, cols, group, tokens;
    };
    const Case cases[] = {
        {37, 320, 64, 3},   // an odd block count; rows left for the 8-row kernel, a partial last group
        {24, 192, 128, 7},  // groups of 128 (scales shared by two blocks); 8-row tail only in some tasks
        {48, 4416, 64, 5},  // long rows go in slices of blocks: 69 blocks, an odd last slice
        {32, 5120, 128, 2}, // slices over groups of 128
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.rows << "x" << c.cols << " group " << c.group << " tokens " << c.tokens);
        auto m = makeMatrix(c.rows, c.cols, 4, c.group, 5);
        const auto x = randomActivations(c.tokens, c.cols, 6, 2.0f);
        std::vector<float> want(size_t(c.tokens) * c.rows), got(want.size());
        matmul(*avx2, m.view, x.data(), c.tokens, want.data(), pool);
        matmul(*avx512, m.view, x.data(), c.tokens, got.data(), pool);
        EXPECT_EQ(got, want);
    }
}

TEST(Kernels, ManyTasksCoverEveryRowOnceAtAnyPoolSize) {
    // Big enough for several tasks a thread, whose sizes then differ; 1009 rows end in a partial unit.
    const int rows = 1009, cols = 1024;
    auto gate = makeMatrix(rows, cols, 4, 64, 7), up = makeMatrix(rows, cols, 4, 64, 8);
    const auto x = randomActivations(1, cols, 9, 1.0f);
    std::vector<float> want(rows);
    {
        ThreadPool one(1);
        matmul(portableKernels(), gate.view, x.data(), 1, want.data(), one);
    }
    for (int threads : {2, 3, 7}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        ThreadPool pool(threads);
        std::vector<float> g(rows, NAN), u(rows, NAN);
        matmul(portableKernels(), gate.view, x.data(), 1, g.data(), pool);
        EXPECT_EQ(g, want);
        std::vector<int> seen(rows, 0);
        const RowsDone done = [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                ++seen[size_t(r)];
        };
        std::fill(g.begin(), g.end(), NAN);
        matmulLockstep(portableKernels(), {{&gate.view, g.data()}, {&up.view, u.data()}}, x.data(), 1, pool,
                       done);
        EXPECT_EQ(g, want);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), rows);
    }
}

TEST(Kernels, FastActivationQuantisationIsExactlyThePortableOne) {
    const KernelTable* fast = avx2Kernels();
    if (!fast)
        GTEST_SKIP() << "this CPU has no AVX2 + FMA";
    std::mt19937 rng(8);
    std::normal_distribution<float> normal(0.0f, 3.0f);
    const int n = 11; // a whole block of 8 tokens for the tiled copy and a partial one
    std::vector<float> x(size_t(n) * 192);
    for (float& v : x)
        v = normal(rng);
    std::fill_n(x.begin() + 64, 64, 0.0f); // an all-zero block
    x[7] = 0.5f * x[3];                    // values that round half-way
    for (bool split4 : {false, true}) {
        QuantizedActivations a, b;
        resizeActivations(n, 192, split4, a);
        resizeActivations(n, 192, split4, b);
        portableQuantizeRows(x.data(), 0, n, a);
        fast->quantizeRows(x.data(), 0, 4, b); // in two parts, as the pool splits it
        fast->quantizeRows(x.data(), 4, n, b);
        EXPECT_EQ(a.q, b.q);
        EXPECT_EQ(a.tiled, b.tiled);
        EXPECT_EQ(a.tiled.empty(), !split4);
        EXPECT_EQ(a.scale, b.scale);
        for (size_t i = 0; i < a.sum.size(); ++i) {
            EXPECT_NEAR(a.sum[i], b.sum[i], 1e-4f);
            EXPECT_NEAR(a.residual[i], b.residual[i], 1e-4f);
        }
    }
}

TEST(Kernels, FastGeluAndDotMatchPortable) {
    const KernelTable* fast = avx2Kernels();
    if (!fast)
        GTEST_SKIP() << "this CPU has no AVX2 + FMA";
    std::vector<float> g, u(203, 1.0f), a(203), b(203);
    for (int i = 0; i < 203; ++i)
        g.push_back(-12.0f + 0.12f * float(i)); // both tails and the middle
    fast->geluMul(g.data(), u.data(), a.data(), 203);
    portableKernels().geluMul(g.data(), u.data(), b.data(), 203);
    for (int i = 0; i < 203; ++i)
        EXPECT_NEAR(a[size_t(i)], b[size_t(i)], 2e-6f * std::max(1.0f, std::fabs(b[size_t(i)])))
            << g[size_t(i)];
    EXPECT_NEAR(fast->dot(g.data(), g.data(), 203), portableKernels().dot(g.data(), g.data(), 203), 1e-2);

    // Four keys at once, with a tail past the last full vector.
    std::vector<float> keys(4 * 203);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = std::sin(0.37f * float(i));
    const float* k4[4] = {keys.data(), keys.data() + 203, keys.data() + 406, keys.data() + 609};
    float fastDots[4], portableDots[4];
    fast->dot4(g.data(), k4, 203, fastDots);
    portableKernels().dot4(g.data(), k4, 203, portableDots);
    const float weights[4] = {0.5f, -1.25f, 2.0f, 0.125f};
    std::vector<float> fastSum(g), portableSum(g);
    fast->axpy4(weights, k4, fastSum.data(), 203);
    portableKernels().axpy4(weights, k4, portableSum.data(), 203);
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(fastDots[j], portableDots[j], 1e-3f) << "key " << j;
    for (int i = 0; i < 203; ++i)
        EXPECT_NEAR(fastSum[size_t(i)], portableSum[size_t(i)], 1e-5f) << i;
}

TEST(Kernels, TwoQueryAttentionKernelsGiveEachQueryItsOneQueryBits) {
    // 203 values (whole vectors and a tail) and 256 (whole vectors only), over 7 keys: a four and 3 more.
    std::vector<float> data(11 * 256);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = std::sin(0.37f * float(i)) + 0.01f * float(i % 7);
    const float* keys[7];
    for (int j = 0; j < 7; ++j)
        keys[j] = data.data() + j * 256;
    const float* queries[2] = {data.data() + 7 * 256, data.data() + 8 * 256};
    const float weights[2][7] = {{0.5f, -1.25f, 2.0f, 0.125f, 0.3f, -0.7f, 1.5f},
                                 {-0.3f, 0.7f, 1.1f, -2.5f, 0.9f, 0.2f, -1.0f}};
    std::vector<const KernelTable*> tables{&portableKernels()};
    if (const KernelTable* fast = avx2Kernels())
        tables.push_back(fast);
    for (const KernelTable* k : tables)
        for (const int n : {203, 256}) {
            SCOPED_TRACE(std::string(k->name) + ", " + std::to_string(n) + " values");
            float pairDots[2][4], oneDots[2][4];
            float* outs[2] = {pairDots[0], pairDots[1]};
            k->dot4x2(queries, keys, n, outs);
            const auto start = [&](int i) { return data.begin() + i * 256; };
            std::vector<float> pairSums[2] = {std::vector<float>(start(9), start(9) + n),
                                              std::vector<float>(start(10), start(10) + n)};
            std::vector<float> oneSums[2] = {pairSums[0], pairSums[1]};
            const float* ws[2] = {weights[0], weights[1]};
            float* ys[2] = {pairSums[0].data(), pairSums[1].data()};
            k->weighPair(ws, keys, 7, ys, n);
            for (int q = 0; q < 2; ++q) {
                k->dot4(queries[q], keys, n, oneDots[q]);
                k->axpy4(weights[q], keys, oneSums[q].data(), n);
                for (int j = 4; j < 7; ++j)
                    k->axpy(weights[q][j], keys[j], oneSums[q].data(), n);
                EXPECT_TRUE(std::equal(pairDots[q], pairDots[q] + 4, oneDots[q])) << "query " << q;
                EXPECT_EQ(pairSums[q], oneSums[q]) << "query " << q;
            }
        }
}

} // namespace
} // namespace corvane::lm
