#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::lm {

// A fixed set of workers that split loops with the calling thread. One loop at a time: the caller is the
// owner of the model's exclusive section, so parallelFor is never entered from two threads at once.
// Workers spin between loops (decode runs hundreds of short loops per token), and sleep once loops stop.
// A loop ends when its tasks are done, not when every worker has looked in: on a busy machine a worker
// may not be scheduled for milliseconds, and the others take its share meanwhile.
class ThreadPool {
public:
    // `threads` counts the caller; 0 means one per hardware thread.
    explicit ThreadPool(int threads = 0);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int size() const { return int(workers_.size()) + 1; }

    // Calls fn(i) for every i in [0, tasks), spread over the pool; returns when all calls have returned.
    // An exception thrown by fn is rethrown here after the loop ends.
    void parallelFor(int tasks, const std::function<void(int)>& fn);

private:
    void workerLoop();
    void runTasks(uint32_t loop);

    std::vector<std::thread> workers_;
    // The current loop, written by the caller before it publishes the loop in claim_. A worker reads fn_
    // only after claiming a task of that loop, which keeps the loop (and fn_) alive until the task is done.
    std::atomic<const std::function<void(int)>*> fn_{nullptr};
    std::atomic<int> tasks_{0};
    // Loop number in the high 32 bits, next unclaimed task in the low ones: a claim made for a loop that
    // has ended fails, however late its worker runs.
    std::atomic<uint64_t> claim_{0};
    std::atomic<int> done_{0}; // tasks of the current loop that have returned
    std::atomic<uint32_t> loop_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_; // guards sleeping, error_
    std::condition_variable wake_;
    std::exception_ptr error_;
};

} // namespace corvane::lm
