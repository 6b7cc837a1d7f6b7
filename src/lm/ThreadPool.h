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
// Workers spin briefly between loops (decode runs hundreds of short loops per token), then sleep.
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
    void runTasks();

    std::vector<std::thread> workers_;
    // Loop state, written by the caller before bumping epoch_ and read by workers after seeing it.
    const std::function<void(int)>* fn_ = nullptr;
    int tasks_ = 0;
    std::atomic<int> next_{0};
    std::atomic<int> busy_{0};
    std::atomic<uint64_t> epoch_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_; // guards sleeping, error_
    std::condition_variable wake_;
    std::exception_ptr error_;
};

} // namespace corvane::lm
