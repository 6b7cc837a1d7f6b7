#include "lm/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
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

TEST(ThreadPool, IdleWorkYieldsToLoopsAndEveryTaskStillRunsOnce) {
    // Idle work that would run forever unless told to stop: threads must leave it for each loop (or the
    // caller would wait for ever on its own loop's tail), and the first-task claims must stay exact.
    const int threads = int(std::max(4u, 2 * std::thread::hardware_concurrency()));
    std::atomic<int> idleCalls{0}, badSlots{0};
    const ThreadPool::Idle spin = [&](int slot, const ThreadPool::Stop& stop) {
        idleCalls.fetch_add(1);
        if (slot < 0 || slot >= threads)
            badSlots.fetch_add(1);
        while (!stop())
            std::this_thread::yield();
    };
    ThreadPool pool(threads); // after `spin`, which its workers may run until it goes
    std::vector<std::atomic<int>> hits(64);
    for (int round = 0; round < 5000; ++round) {
        const int tasks = 1 + round % 40;
        for (int i = 0; i < tasks; ++i)
            hits[size_t(i)].store(0);
        auto count = [&](int i) { hits[size_t(i)].fetch_add(1); };
        if (round % 3 == 0)
            pool.parallelFor(tasks, count, round % 2 ? &spin : nullptr);
        else
            pool.parallelFor(tasks, count); // keeps the idle work
        for (int i = 0; i < tasks; ++i)
            ASSERT_EQ(hits[size_t(i)].load(), 1) << "round " << round << " task " << i;
    }
    EXPECT_GT(idleCalls.load(), 0);
    EXPECT_EQ(badSlots.load(), 0);

    // Workers still take tasks after idle work: slow tasks spread over more than the caller.
    std::mutex m;
    std::set<std::thread::id> ran;
    pool.parallelFor(
        8,
        [&](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard lock(m);
            ran.insert(std::this_thread::get_id());
        },
        &spin);
    EXPECT_GT(ran.size(), 1u);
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
