#include "lm/ThreadPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace corvane::lm {
namespace {

TEST(ThreadPool, BackToBackLoopsRunEveryTaskOnce) {
    // Many short loops in a row, as decode runs them: a worker that wakes late must neither run a task of
    // a loop that has ended nor take one twice.
    ThreadPool pool(4);
    std::vector<std::atomic<int>> hits(64);
    for (int round = 0; round < 3000; ++round) {
        const int tasks = 1 + round % 37;
        for (int i = 0; i < tasks; ++i)
            hits[size_t(i)].store(0);
        pool.parallelFor(tasks, [&](int i) { hits[size_t(i)].fetch_add(1); });
        for (int i = 0; i < tasks; ++i)
            ASSERT_EQ(hits[size_t(i)].load(), 1) << "round " << round << " task " << i;
    }
}

TEST(ThreadPool, ATaskErrorReachesTheCallerAndThePoolGoesOn) {
    ThreadPool pool(3);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.parallelFor(20,
                                  [&](int i) {
                                      ran.fetch_add(1);
                                      if (i == 7)
                                          throw std::runtime_error("task 7");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 20); // the other tasks still ran before the loop ended
    std::atomic<int> sum{0};
    pool.parallelFor(10, [&](int i) { sum.fetch_add(i); });
    EXPECT_EQ(sum.load(), 45);
}

} // namespace
} // namespace corvane::lm
