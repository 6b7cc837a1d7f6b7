#include "lm/Gemma4Model.h"
#include "lm/PromptLookup.h"
#include "lm/Sampler.h"
#include "lm/TokenIterator.h"

#include "TempDir.h"
#include "lm/testing/FixtureWriter.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <random>

namespace corvane::lm {
namespace {

using testing::TempDir;

std::vector<int32_t> randomIds(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<int32_t> ids{2};
    while (int(ids.size()) < n)
        ids.push_back(int32_t(3 + rng() % 600u));
    return ids;
}

class SpeculationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        testing::writeModelFolder(dir_->path(), testing::FixtureSpec{});
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::unique_ptr<Gemma4Model> model(KernelChoice kernels, int threads = 1) {
        return Gemma4Model::load(dir_->path(), {.threads = threads, .kernels = kernels, .maxChunk = 32});
    }
    static inline TempDir* dir_ = nullptr;
};

struct Decoded {
    std::vector<int32_t> tokens;
    KvCaches caches;
    int passes = 0, accepted = 0;
};

Decoded decode(Gemma4Model& model, const std::vector<int32_t>& prompt, GenerateParameters p,
               TokenIterator::Drafter drafter = {}) {
    Decoded d;
    d.caches = model.newCaches();
    TokenIterator it(model, d.caches, prompt, p);
    if (drafter)
        it.draftWith(std::move(drafter));
    while (auto t = it.next())
        d.tokens.push_back(*t);
    d.passes = it.passCount();
    d.accepted = it.acceptedDraftCount();
    return d;
}

TEST(PromptLookup, CopiesWhatFollowedTheLongestTailAtItsLatestPlace) {
    struct Case {
        const char* what;
        std::vector<int32_t> sequence;
        int count;
        std::vector<int32_t> want;
    };
    const Case cases[] = {
        {"three tokens beat one", {5, 6, 7, 1, 7, 8, 9, 5, 6, 7}, 3, {1, 7, 8}},
        {"a three-token tail drafts the whole count", {1, 2, 3, 4, 5, 6, 7, 1, 2, 3}, 4, {4, 5, 6, 7}},
        {"a shorter tail drafts at most two", {1, 2, 3, 4, 5, 6, 9, 2, 3}, 4, {4, 5}},
        {"latest place of the same tail", {4, 7, 1, 9, 7, 2, 3, 7}, 2, {2, 3}},
        {"a one-token tail", {1, 2, 3, 9, 3}, 4, {9, 3}},
        {"cut to the count", {1, 2, 3, 4, 5, 6, 1, 2}, 2, {3, 4}},
        {"a run overlaps its own tail", {8, 8, 8}, 4, {8}},
        {"nothing earlier", {1, 2, 3, 4}, 4, {}},
        {"no room asked", {1, 2, 1}, 0, {}},
        {"too short", {1}, 4, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PromptLookup::draft(c.sequence, c.count), c.want) << c.what;
}

TEST(Sampler, VerifiedDraftsKeepTheSamplersDistribution) {
    // A draft accepted with its probability, and a rejected one replaced from the rest renormalised: the
    // token that comes out is distributed as sample() draws, whichever token was drafted.
    const std::vector<float> logits{2.0f, 1.0f, 0.5f, 0.0f, -1.0f, 1.5f};
    GenerateParameters p;
    p.temperature = 0.8f;
    p.repetitionPenalty = 1.0f;
    std::vector<double> want(logits.size());
    double total = 0;
    for (size_t i = 0; i < logits.size(); ++i)
        total += want[i] = std::exp(double(logits[i]) / p.temperature);
    for (double& w : want)
        w /= total;
    constexpr int kDraws = 40000;
    for (int32_t draft : {0, 3, 4}) {
        p.seed = uint64_t(11 + draft);
        Sampler sampler(p, {});
        std::vector<double> got(logits.size());
        int accepted = 0;
        for (int i = 0; i < kDraws; ++i) {
            std::vector<float> l = logits;
            const auto v = sampler.verify(l, draft);
            got[size_t(v.token)] += 1.0 / kDraws;
            accepted += v.accepted;
            EXPECT_EQ(v.accepted, v.token == draft);
        }
        double tv = 0;
        for (size_t i = 0; i < got.size(); ++i)
            tv += 0.5 * std::fabs(got[i] - want[i]);
        // Sampling noise at 40000 draws over six tokens stays near 0.004.
        EXPECT_LT(tv, 0.015) << "draft " << draft;
        EXPECT_NEAR(double(accepted) / kDraws, want[size_t(draft)], 0.01) << "draft " << draft;
    }
    // Temperature 0: the argmax whatever was drafted, accepted only when it is the draft.
    p.temperature = 0;
    Sampler greedy(p, {});
    std::vector<float> l = logits;
    EXPECT_EQ(greedy.verify(l, 3).token, 0);
    l = logits;
    EXPECT_TRUE(greedy.verify(l, 0).accepted);
}

TEST_F(SpeculationTest, GreedySpeculationGivesThePlainTokensAndCaches) {
    // Drafts that are all right, all wrong, or right then wrong, at every draft budget: the tokens are the
    // plain loop's one for one, and the caches left behind give the same next logits to the bit.
    GenerateParameters p;
    p.temperature = 0;
    p.maxTokens = 16;
    // The longer prompt's reply passes the rings' wrap (24 + 32).
    const std::vector<std::vector<int32_t>> prompts = {randomIds(5, 1), randomIds(45, 3)};
    for (KernelChoice kernels : {KernelChoice::Portable, KernelChoice::Best}) {
        auto m = model(kernels);
        SCOPED_TRACE(m->kernels().name);
        for (const auto& prompt : prompts) {
            SCOPED_TRACE(::testing::Message() << prompt.size() << " prompt tokens");
            const Decoded plain = decode(*m, prompt, p);
            ASSERT_EQ(plain.tokens.size(), size_t(p.maxTokens));
            // The reply's next tokens, `wrongFrom` on changed.
            auto oracle = [&](int wrongFrom) {
                return [&, wrongFrom](std::span<const int32_t> sequence, int count) {
                    const size_t done = sequence.size() - prompt.size();
                    std::vector<int32_t> drafts;
                    for (size_t i = done; i < plain.tokens.size() && int(drafts.size()) < count; ++i) {
                        const bool wrong = int(drafts.size()) >= wrongFrom;
                        drafts.push_back(wrong ? (plain.tokens[i] + 1) % 640 : plain.tokens[i]);
                    }
                    return drafts;
                };
            };
            const std::pair<const char*, TokenIterator::Drafter> drafters[] = {
                {"all right", oracle(1 << 20)},
                {"all wrong", oracle(0)},
                {"right then wrong", oracle(2)},
                {"prompt lookup", {}},
            };
            for (int k : {1, 2, 3, 5, 8, 16}) {
                p.draftTokens = k;
                for (const auto& [name, drafter] : drafters) {
                    SCOPED_TRACE(::testing::Message() << name << ", " << k << " drafts");
                    Decoded spec = decode(*m, prompt, p, drafter);
                    EXPECT_EQ(spec.tokens, plain.tokens);
                    ASSERT_EQ(spec.caches.position(), plain.caches.position());
                    KvCaches a = plain.caches.copy();
                    const int32_t next = 17;
                    EXPECT_EQ(m->forwardLogits(std::span(&next, 1), spec.caches),
                              m->forwardLogits(std::span(&next, 1), a));
                    if (std::string(name) == "all right")
                        EXPECT_LE(spec.passes, (p.maxTokens + k) / (k + 1) + 1);
                    if (std::string(name) == "all wrong")
                        EXPECT_EQ(spec.accepted, 0);
                }
            }
            p.draftTokens = 0;
        }
    }
}

TEST_F(SpeculationTest, RolledBackCachesAreThoseOfTheKeptTokens) {
    // A verifying pass writes every draft; rolling back to the kept ones leaves caches that answer as if
    // only those were written, past the sliding window where the rings wrap.
    const auto ids = randomIds(70, 9);
    for (KernelChoice kernels : {KernelChoice::Portable, KernelChoice::Best}) {
        auto m = model(kernels);
        SCOPED_TRACE(m->kernels().name);
        std::span<const int32_t> all(ids);
        KvCaches spec = m->newCaches(), plain = m->newCaches();
        m->forward(all.first(50), spec);
        m->forward(all.first(50), plain);
        for (int round = 0; round < 3; ++round) {
            const int64_t at = spec.position();
            m->forwardEvery(all.subspan(size_t(at), 12), spec);
            spec.rollBack(at + 4);
            m->forward(all.subspan(size_t(at), 4), plain);
        }
        EXPECT_EQ(m->forwardLogits(all.subspan(62, 5), spec), m->forwardLogits(all.subspan(62, 5), plain));
        EXPECT_THROW(spec.rollBack(spec.position() + 1), std::invalid_argument);
        EXPECT_THROW(spec.rollBack(spec.position() - 33), std::invalid_argument);
    }
}

// The plain loop's distributions of the second and third tokens after `prompt`, computed exactly: the sum
// over every likely first (and second) token of its probability times what follows it.
std::array<std::map<int32_t, double>, 2> exactDistributions(Gemma4Model& m, const std::vector<int32_t>& prompt,
                                                            const GenerateParameters& p) {
    auto probabilities = [&](std::vector<float> logits, const std::vector<int32_t>& history) {
        std::deque<int32_t> window(history.end() - std::min<ptrdiff_t>(ptrdiff_t(history.size()), p.repetitionContextSize),
                                   history.end());
        Sampler::applyRepetitionPenalty(logits, window, p.repetitionPenalty);
        const float top = *std::max_element(logits.begin(), logits.end());
        std::vector<double> q(logits.size());
        double total = 0;
        for (size_t i = 0; i < q.size(); ++i)
            total += q[i] = std::exp(double(logits[i] - top) / p.temperature);
        for (double& v : q)
            v /= total;
        return q;
    };
    std::array<std::map<int32_t, double>, 2> out;
    KvCaches start = m.newCaches();
    std::vector<int32_t> history = prompt;
    const auto first = probabilities(m.forwardLogits(prompt, start), history);
    for (int32_t t1 = 0; t1 < int32_t(first.size()); ++t1) {
        if (first[size_t(t1)] < 1e-5)
            continue;
        KvCaches c1 = start.copy();
        history.push_back(t1);
        const auto second = probabilities(m.forwardLogits(std::span(&t1, 1), c1), history);
        for (int32_t t2 = 0; t2 < int32_t(second.size()); ++t2) {
            const double p12 = first[size_t(t1)] * second[size_t(t2)];
            out[0][t2] += p12;
            if (p12 < 1e-5)
                continue;
            KvCaches c2 = c1.copy();
            history.push_back(t2);
            const auto third = probabilities(m.forwardLogits(std::span(&t2, 1), c2), history);
            for (int32_t t3 = 0; t3 < int32_t(third.size()); ++t3)
                out[1][t3] += p12 * third[size_t(t3)];
            history.pop_back();
        }
        history.pop_back();
    }
    return out;
}

TEST_F(SpeculationTest, SampledSpeculationKeepsThePlainDistribution) {
    // Seeded runs at temperature 0.1 with two drafts (the greedy reply's), against the plain loop's exact
    // distributions of the second and third tokens (the first ones verified; the third's penalty window
    // holds the second). The bound is three times the total variation that sampling noise alone gives on
    // average at this many runs, plus 0.01; the plain loop's own samples are held to it too. A rule that
    // always keeps drafts, or redraws a rejected one without taking it out, lands far outside.
    const auto prompt = randomIds(8, 5);
    auto m = model(KernelChoice::Portable);
    GenerateParameters p;
    p.temperature = 0;
    p.maxTokens = 3;
    const auto greedy = decode(*m, prompt, p).tokens;
    p.temperature = 0.1f;
    const auto exact = exactDistributions(*m, prompt, p);
    constexpr int kRuns = 400;
    std::array<std::map<int32_t, double>, 2> plain, spec;
    int accepted = 0;
    for (int run = 0; run < kRuns; ++run) {
        p.seed = uint64_t(1000 + run);
        p.draftTokens = 0;
        const auto a = decode(*m, prompt, p).tokens;
        p.draftTokens = 2;
        const auto b = decode(*m, prompt, p, [&](std::span<const int32_t>, int count) {
                           return std::vector<int32_t>(greedy.begin() + 1, greedy.begin() + 1 + std::min(count, 2));
                       }).tokens;
        for (size_t i = 0; i < 2; ++i) {
            plain[i][a[i + 1]] += 1.0 / kRuns;
            spec[i][b[i + 1]] += 1.0 / kRuns;
        }
        accepted += b[1] == greedy[1];
    }
    auto distance = [](const std::map<int32_t, double>& want, const std::map<int32_t, double>& got) {
        double tv = 0;
        for (const auto& [token, share] : want)
            tv += 0.5 * std::fabs(share - (got.count(token) ? got.at(token) : 0.0));
        for (const auto& [token, share] : got)
            if (!want.count(token))
                tv += 0.5 * share;
        return tv;
    };
    for (size_t i = 0; i < 2; ++i) {
        double noise = 0; // E|share - p| is about sqrt(2 p (1 - p) / (pi n)) per token
        for (const auto& [token, share] : exact[i])
            noise += 0.5 * std::sqrt(2 * share * (1 - share) / (M_PI * kRuns));
        const double bound = 3 * noise + 0.01;
        std::cout << "[ token " << i + 2 << ": total variation speculative " << distance(exact[i], spec[i])
                  << ", plain " << distance(exact[i], plain[i]) << ", bound " << bound << " ]\n";
        EXPECT_LT(distance(exact[i], spec[i]), bound) << "token " << i + 2;
        EXPECT_LT(distance(exact[i], plain[i]), bound) << "token " << i + 2;
    }
    EXPECT_GT(accepted, kRuns / 10); // the drafts are kept often enough to matter
    EXPECT_LT(accepted, kRuns * 9 / 10); // and rejected often enough
}

} // namespace
} // namespace corvane::lm
