#include "lm/ThreadPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvane::lm {
namespace {

TEST(ThreadPool, BackToBackLoopsRunEveryTaskOnce) {
    // Many short loops in a row, as decode runs them: a worker that wakes late must neither run a task of
    // a loop that has ended nor take one twice.
    // More threads than cores, so that workers are often held back between reading a loop and claiming.
    ThreadPool pool(int(std::max(4u, 4 * std::thread::hardware_concurrency())));
    std::vector<std::atomic<int>> hits(64);
    // Counts that jump up and down: a late claim read against the next loop's larger count is the fault.
    for (int round = 0; round < 20000; ++round) {
        const int tasks = round % 2 ? 2 + round % 5 : 40 + round % 23;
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
