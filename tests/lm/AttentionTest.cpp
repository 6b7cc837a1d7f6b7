#include "lm/Attention.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace corvane::lm {
namespace {

constexpr int kHeadDim = 16, kQueryHeads = 4, kKeyHeads = 2;

// A cache with random keys and values at positions [0, end), written in order as the model writes them.
LayerKvCache filledCache(int64_t end, int ring, std::mt19937& rng) {
    std::normal_distribution<float> normal(0.0f, 1.0f);
    LayerKvCache cache(kKeyHeads, kHeadDim, ring);
    cache.reserve(end);
    for (int64_t p = 0; p < end; ++p)
        for (int i = 0; i < kKeyHeads * kHeadDim; ++i) {
            cache.keys(p)[i] = normal(rng);
            cache.values(p)[i] = normal(rng);
        }
    return cache;
}

// Softmax attention in fp64, for one query head at `position`.
std::vector<double> reference(const LayerKvCache& cache, const float* q, int kvh, int64_t first,
                              int64_t position) {
    std::vector<double> scores;
    for (int64_t j = first; j <= position; ++j) {
        double s = 0;
        for (int d = 0; d < kHeadDim; ++d)
            s += double(q[d]) * cache.keys(j)[kvh * kHeadDim + d];
        scores.push_back(s);
    }
    const double top = *std::max_element(scores.begin(), scores.end());
    double sum = 0;
    for (double& s : scores)
        sum += (s = std::exp(s - top));
    std::vector<double> out(kHeadDim, 0.0);
    for (int64_t j = first; j <= position; ++j)
        for (int d = 0; d < kHeadDim; ++d)
            out[size_t(d)] += scores[size_t(j - first)] / sum * cache.values(j)[kvh * kHeadDim + d];
    return out;
}

TEST(Attention, AQueryGetsTheSameBitsAloneInABatchOrSpreadAndMatchesFp64) {
    // Nine rows from position 400 see keys over several chunks, all from position 0 or a window of 200 of a
    // wrapped ring, and the last chunk only in part; 18 query pairs per key head make two runs. Each row
    // alone and the nine together, spread by chunk or walking their chunks within a task, on one thread and
    // on three.
    const int rows = 9;
    const int64_t p0 = 400;
    std::vector<const KernelTable*> tables{&portableKernels()};
    if (const KernelTable* fast = avx2Kernels())
        tables.push_back(fast);
    std::mt19937 rng(7);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> q(size_t(rows) * kQueryHeads * kHeadDim);
    for (float& v : q)
        v = normal(rng);
    for (const int64_t window : {int64_t(0), int64_t(200)}) {
        const LayerKvCache cache = filledCache(p0 + rows, window ? int(window) + 32 : 0, rng);
        const Attention::Shape shape{kHeadDim, kQueryHeads, kKeyHeads, window};
        for (const KernelTable* k : tables) {
            SCOPED_TRACE(std::string(k->name) + (window ? ", window 200" : ", every position"));
            ThreadPool one(1), three(3);
            const size_t rowSize = size_t(kQueryHeads) * kHeadDim;
            std::vector<float> alone(q.size()), aloneWalked(q.size());
            Attention attention, walking(0); // walking: no room for partials
            for (int r = 0; r < rows; ++r) {
                attention(*k, three, shape, cache, q.data() + r * rowSize, 1, p0 + r,
                          alone.data() + r * rowSize);
                walking(*k, three, shape, cache, q.data() + r * rowSize, 1, p0 + r,
                        aloneWalked.data() + r * rowSize);
            }
            EXPECT_EQ(aloneWalked, alone);

            std::vector<float> spread(q.size()), walked(q.size()), single(q.size());
            attention(*k, three, shape, cache, q.data(), rows, p0, spread.data());
            walking(*k, three, shape, cache, q.data(), rows, p0, walked.data());
            attention(*k, one, shape, cache, q.data(), rows, p0, single.data());
            EXPECT_EQ(spread, alone);
            EXPECT_EQ(walked, alone);
            EXPECT_EQ(single, alone);

            double worst = 0;
            for (int r = 0; r < rows; ++r)
                for (int h = 0; h < kQueryHeads; ++h) {
                    const size_t at = r * rowSize + size_t(h) * kHeadDim;
                    const auto want = reference(cache, q.data() + at, h / (kQueryHeads / kKeyHeads),
                                                Attention::firstVisible(window, p0 + r), p0 + r);
                    for (int d = 0; d < kHeadDim; ++d)
                        worst = std::max(worst, std::fabs(double(alone[at + size_t(d)]) - want[size_t(d)]));
                }
            EXPECT_LT(worst, 1e-5);
        }
    }
}

} // namespace
} // namespace corvane::lm
