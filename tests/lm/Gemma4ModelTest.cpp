#include "lm/Gemma4Model.h"

#include "ReferenceModel.h"
#include "TempDir.h"
#include "lm/LmError.h"
#include "lm/testing/FixtureWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace corvane::lm {
namespace {

using testing::FixtureSpec;
using testing::ReferenceModel;
using testing::TempDir;

std::vector<int32_t> randomIds(int n, int vocab, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<int32_t> ids{2};
    while (int(ids.size()) < n)
        ids.push_back(int32_t(rng() % unsigned(vocab)));
    return ids;
}

// Largest absolute difference relative to the largest reference logit.
double relativeError(const std::vector<float>& got, const std::vector<double>& want) {
    EXPECT_EQ(got.size(), want.size());
    double diff = 0, scale = 1e-12;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        diff = std::max(diff, std::fabs(double(got[i]) - want[i]));
        scale = std::max(scale, std::fabs(want[i]));
    }
    return diff;
    (void)scale;
}

double scaleOf(const std::vector<double>& v) {
    double s = 1e-12;
    for (double x : v)
        s = std::max(s, std::fabs(x));
    return s;
}

struct KernelCase {
    KernelChoice choice;
    double tolerance; // relative to the largest logit
};

// The portable path computes in fp32 and must sit close to fp64; the fast path quantises activations to
// int8 per block of 64, so it is held to a looser bound.
const KernelCase kKernelCases[] = {{KernelChoice::Portable, 2e-4}, {KernelChoice::Best, 8e-2}};

class Gemma4ModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        testing::writeModelFolder(dir_->path(), FixtureSpec{});
        reference_ = new ReferenceModel(dir_->path());
    }
    static void TearDownTestSuite() {
        delete reference_;
        delete dir_;
    }
    static inline TempDir* dir_ = nullptr;
    static inline ReferenceModel* reference_ = nullptr;
};

TEST_F(Gemma4ModelTest, PrefillModesAgreeWithTheFp64Reference) {
    // 150 tokens: past the sliding window (24), past two 64-token chunks, so the rings wrap; the KV-shared
    // layers (4 and 5, one of each kind) read their donors' caches.
    const auto ids = randomIds(150, 640, 7);
    const auto want = reference_->logits(ids);
    for (const auto& kc : kKernelCases) {
        SCOPED_TRACE(kc.choice == KernelChoice::Portable ? "portable" : "best");
        auto oneShot = Gemma4Model::load(dir_->path(), {.threads = 3, .kernels = kc.choice, .maxChunk = 512});
        auto chunked = Gemma4Model::load(dir_->path(), {.threads = 3, .kernels = kc.choice, .maxChunk = 64});
        double worst = 0;
        auto check = [&](const std::vector<float>& got, size_t position, const char* mode) {
            double err = relativeError(got, want[position]) / scaleOf(want[position]);
            worst = std::max(worst, err);
            EXPECT_LT(err, kc.tolerance) << mode << " at position " << position;
        };

        KvCaches all = oneShot->newCaches();
        const auto oneShotLogits = oneShot->forwardLogits(ids, all);
        check(oneShotLogits, ids.size() - 1, "one shot");
        EXPECT_EQ(all.position(), 150);

        // 64-token chunks that only fill the caches, then the last chunk with logits.
        KvCaches c64 = chunked->newCaches();
        std::span<const int32_t> span(ids);
        chunked->forward(span.subspan(0, 64), c64);
        chunked->forward(span.subspan(64, 64), c64);
        const auto chunkLogits = chunked->forwardLogits(span.subspan(128), c64);
        check(chunkLogits, ids.size() - 1, "64-token chunks");

        KvCaches single = chunked->newCaches();
        std::vector<float> stepLogits;
        for (size_t t = 0; t < ids.size(); ++t) {
            stepLogits = chunked->forwardLogits(span.subspan(t, 1), single);
            if (t % 10 == 0 || t + 1 == ids.size())
                check(stepLogits, t, "token by token");
        }
        // Every kernel folds a position's sums the same way however many tokens share the pass, so chunks
        // and single tokens agree to the bit (BatchingNeverMovesABit holds each mode to it).
        EXPECT_EQ(chunkLogits, oneShotLogits);
        EXPECT_EQ(stepLogits, oneShotLogits);
        std::cout << "[ max relative logit error, " << oneShot->kernels().name << " ] " << worst << "\n";
        ::testing::Test::RecordProperty(std::string("maxRelativeLogitError_") + oneShot->kernels().name,
                                        std::to_string(worst));
    }
}

TEST_F(Gemma4ModelTest, PortablePathIsBitIdenticalAcrossModesAndThreadCounts) {
    // The portable path defines the results: how the work is cut into chunks and tasks must not move a bit.
    const auto ids = randomIds(90, 640, 21);
    std::span<const int32_t> span(ids);
    std::vector<float> reference;
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        auto model = Gemma4Model::load(
            dir_->path(), {.threads = threads, .kernels = KernelChoice::Portable, .maxChunk = 32});
        KvCaches whole = model->newCaches();
        const auto oneShot = model->forwardLogits(span, whole); // chunks of 32, the last one partial
        if (reference.empty())
            reference = oneShot;
        EXPECT_EQ(oneShot, reference);

        KvCaches uneven = model->newCaches();
        model->forward(span.first(7), uneven);
        model->forward(span.subspan(7, 50), uneven);
        EXPECT_EQ(model->forwardLogits(span.subspan(57), uneven), reference) << "uneven chunks";

        KvCaches steps = model->newCaches();
        std::vector<float> last;
        for (size_t t = 0; t < ids.size(); ++t)
            last = model->forwardLogits(span.subspan(t, 1), steps);
        EXPECT_EQ(last, reference) << "token by token";
    }
}

TEST_F(Gemma4ModelTest, BatchingNeverMovesABit) {
    // On both paths a position's logits do not depend on how its tokens were batched: one at a time,
    // small batches that score every position, chunks, or the whole prompt at once. 70 tokens pass the
    // window (24) and the rings' wrap (24 + 32).
    const auto ids = randomIds(70, 640, 33);
    std::span<const int32_t> span(ids);
    for (KernelChoice choice : {KernelChoice::Portable, KernelChoice::Best}) {
        auto model = Gemma4Model::load(dir_->path(), {.threads = 3, .kernels = choice, .maxChunk = 32});
        auto whole = Gemma4Model::load(dir_->path(), {.threads = 2, .kernels = choice, .maxChunk = 512});
        SCOPED_TRACE(model->kernels().name);
        KvCaches steps = model->newCaches();
        std::vector<std::vector<float>> byStep;
        for (size_t t = 0; t < ids.size(); ++t)
            byStep.push_back(model->forwardLogits(span.subspan(t, 1), steps));

        KvCaches one = whole->newCaches();
        EXPECT_EQ(whole->forwardLogits(span, one), byStep.back()) << "one chunk";
        KvCaches chunks = model->newCaches();
        EXPECT_EQ(model->forwardLogits(span, chunks), byStep.back()) << "chunks of 32";
        KvCaches uneven = model->newCaches();
        model->forward(span.first(7), uneven);
        model->forward(span.subspan(7, 50), uneven);
        EXPECT_EQ(model->forwardLogits(span.subspan(57), uneven), byStep.back()) << "uneven chunks";

        const size_t vocabulary = byStep.back().size();
        // Each pass writes into the last one's storage, as the engine hands it back: stale logits, of more
        // positions or fewer, must not show through.
        std::vector<float> every(3 * vocabulary, std::nanf(""));
        for (int n : {9, 2, 16, 4}) {
            for (size_t from : {size_t(1), size_t(20), size_t(70 - n)}) {
                KvCaches c = model->newCaches();
                model->forward(span.first(from), c);
                every = model->forwardEvery(span.subspan(from, size_t(n)), c, std::move(every));
                ASSERT_EQ(every.size(), size_t(n) * vocabulary);
                for (int j = 0; j < n; ++j)
                    EXPECT_TRUE(std::equal(byStep[from + size_t(j)].begin(), byStep[from + size_t(j)].end(),
                                           every.begin() + std::ptrdiff_t(size_t(j) * vocabulary)))
                        << n << " tokens from " << from << ", position " << from + size_t(j);
            }
        }
    }
}

TEST_F(Gemma4ModelTest, SlidingWindowBoundary) {
    // With a window of 24 the query at position 23 still sees position 0 and the one at 24 no longer
    // does. One sliding layer, so nothing reaches position 24 through earlier positions' hidden states.
    TempDir dir;
    FixtureSpec spec;
    spec.numLayers = 1;
    spec.layerTypes = {LayerKind::Sliding};
    spec.numKvSharedLayers = 0;
    testing::writeModelFolder(dir.path(), spec);
    auto model = Gemma4Model::load(dir.path(), {.threads = 2, .kernels = KernelChoice::Portable});
    auto a = randomIds(25, 640, 3), b = a;
    b[0] = 7;
    auto logitsAt = [&](const std::vector<int32_t>& ids, size_t n) {
        KvCaches c = model->newCaches();
        return model->forwardLogits(std::span<const int32_t>(ids).first(n), c);
    };
    EXPECT_NE(logitsAt(a, 24), logitsAt(b, 24));
    EXPECT_EQ(logitsAt(a, 25), logitsAt(b, 25));
}

TEST_F(Gemma4ModelTest, CacheCopyNeverAliasesItsOriginal) {
    auto model = Gemma4Model::load(dir_->path(), {.threads = 2, .maxChunk = 64});
    const auto ids = randomIds(120, 640, 11);
    std::span<const int32_t> span(ids);
    KvCaches original = model->newCaches();
    model->forward(span.first(60), original);

    KvCaches copy = original.copy();
    // Writing far into the copy (its rings wrap) must leave the original as it was.
    model->forward(randomIds(100, 640, 12), copy);
    EXPECT_EQ(original.position(), 60);
    const auto fromOriginal = model->forwardLogits(span.subspan(60), original);

    KvCaches fresh = model->newCaches();
    const auto expected = model->forwardLogits(span, fresh);
    EXPECT_EQ(fromOriginal, expected);
    EXPECT_EQ(copy.position(), 160);
}

struct VariantCase {
    const char* name;
    void (*apply)(FixtureSpec&);
};

TEST(Gemma4ModelVariants, CheckpointVariantsAgreeWithReference) {
    const VariantCase cases[] = {
        {"8-bit MLP overrides",
         [](FixtureSpec& s) {
             for (int i = 0; i < s.numLayers; ++i)
                 for (const char* m : {"gate_proj", "up_proj", "down_proj"})
                     s.overrides["layers." + std::to_string(i) + ".mlp." + m] = {8, 64};
         }},
        {"dense per-layer projection, shared layers keep k/v",
         [](FixtureSpec& s) {
             s.densePerLayerProjection = true;
             s.sharedLayersKeepKv = true;
         }},
        {"double-wide MLP in shared layers, group 128",
         [](FixtureSpec& s) {
             s.doubleWideMlp = true;
             s.groupSize = 128;
             s.intermediateSize = 256;
             s.perLayerInputSize = 128;
         }},
        {"2-bit and 6-bit matrices",
         [](FixtureSpec& s) {
             s.bits = 2;
             s.overrides["layers.1.self_attn.q_proj"] = {6, 64};
         }},
    };
    for (const auto& vc : cases) {
        SCOPED_TRACE(vc.name);
        TempDir dir;
        FixtureSpec spec;
        vc.apply(spec);
        testing::writeModelFolder(dir.path(), spec);
        ReferenceModel reference(dir.path());
        const auto ids = randomIds(40, 640, 5);
        const auto want = reference.logits(ids);
        for (const auto& kc : kKernelCases) {
            auto model = Gemma4Model::load(dir.path(), {.threads = 2, .kernels = kc.choice, .maxChunk = 16});
            KvCaches c = model->newCaches();
            const auto got = model->forwardLogits(ids, c);
            EXPECT_LT(relativeError(got, want.back()) / scaleOf(want.back()), kc.tolerance)
                << model->kernels().name;
        }
    }
}

TEST_F(Gemma4ModelTest, RejectsIdsOutsideTheVocabulary) {
    auto model = Gemma4Model::load(dir_->path(), {.threads = 1});
    KvCaches c = model->newCaches();
    std::vector<int32_t> bad{2, 640};
    EXPECT_THROW(model->forward(bad, c), LmError);
    std::vector<int32_t> negative{-1};
    EXPECT_THROW(model->forward(negative, c), LmError);
}

} // namespace
} // namespace corvane::lm
