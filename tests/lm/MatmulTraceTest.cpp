/*
 * Checks when a matmul trace has something to follow: one completed step is recorded, and in later
 * steps next() returns non-null idle work for as long as the plans arrive in the recorded order. A
 * single trace object goes through most of the steps, so each block relies on what the earlier
 * ones left in it and their order matters.
 */
#include "lm/MatmulTrace.h"

#include <gtest/gtest.h>

namespace corvane::lm {
namespace {

TEST(MatmulTrace, FollowsOnlyStepsThatRepeatTheRecordedOne) {
    WeightMatrix a, b, c, other;
    const MatmulPlan pa({{&a, nullptr}}, 1, false), pb({{&b, nullptr}, {&c, nullptr}}, 1, true),
        pc({{&c, nullptr}}, 1, false), px({{&other, nullptr}}, 1, false);
    MatmulTrace trace(portableKernels(), 4);

    trace.begin(true, 4); // cut short by an error: not kept
    EXPECT_EQ(trace.next(px), nullptr);
    trace.begin(true, 4);
    for (const auto* p : {&pa, &pb, &pc})
        EXPECT_EQ(trace.next(*p), nullptr) << "nothing to follow while recording";
    trace.end();

    trace.begin(true, 4);
    const ThreadPool::Idle* first = trace.next(pa);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(trace.next(pb), nullptr);
    EXPECT_NE(trace.next(pc), nullptr);
    EXPECT_EQ(trace.next(pc), nullptr) << "past the recorded step";
    trace.end();

    trace.begin(true, 4);
    // The same pointer as in the step before: following a recording does not replace the work it
    // hands out.
    EXPECT_EQ(trace.next(pa), first);
    EXPECT_EQ(trace.next(px), nullptr) << "a step that goes another way";
    EXPECT_EQ(trace.next(pc), nullptr) << "is not followed again until it ends";
    trace.end();

    // The caller's own idle work ahead of a product's warm-up must be the same from step to step.
    const ThreadPool::Idle mine = [](int, const ThreadPool::Stop&) {}, theirs = mine;
    MatmulTrace withOwn(portableKernels(), 2);
    withOwn.begin(true, 4);
    withOwn.next(pa, &mine);
    withOwn.next(pc);
    withOwn.end();
    withOwn.begin(true, 4);
    EXPECT_NE(withOwn.next(pa, &mine), nullptr);
    EXPECT_NE(withOwn.next(pc), nullptr);
    withOwn.end();
    withOwn.begin(true, 4);
    EXPECT_EQ(withOwn.next(pa, &theirs), nullptr) << "other idle work goes another way";
    withOwn.end();

    trace.begin(false, 4); // a prompt chunk
    EXPECT_EQ(trace.next(pa), nullptr);
    trace.end();
    // The chunk begun with false was not followed, yet it left the recording in place.
    trace.begin(true, 4);
    EXPECT_EQ(trace.next(pa), first);
    trace.end();
}

} // namespace
} // namespace corvane::lm
