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
//
// Thread i (the caller is 0) takes task i of a loop first, if it is free, then any task left. So a thread
// knows which rows it will read first in the next loop, and can load them while it would otherwise wait:
// that is the pool's idle work, which a loop may hand over for the threads left without a task.
class ThreadPool {
public:
    // Tells idle work, which it should poll every few microseconds, that its thread has work again.
    class Stop {
    public:
        bool operator()() const;

    private:
        friend class ThreadPool;
        Stop(const ThreadPool& pool, uint32_t loop, int tasks) : pool_(pool), loop_(loop), tasks_(tasks) {}
        const ThreadPool& pool_;
        const uint32_t loop_;
        const int tasks_; // the caller's: the loop it waits on; -1 for a worker, which waits for a new loop
    };
    // idle(slot, stop): slot is the thread's index, the task it will take first in the next loop.
    using Idle = std::function<void(int slot, const Stop& stop)>;

    // `threads` counts the caller; 0 means one per CPU the process may run on.
    explicit ThreadPool(int threads = 0);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int size() const { return int(workers_.size()) + 1; }

    // Calls fn(i) for every i in [0, tasks), spread over the pool; returns when all calls have returned.
    // An exception thrown by fn is rethrown here after the loop ends.
    void parallelFor(int tasks, const std::function<void(int)>& fn);
    // The same, and `then` (or nothing, if null) becomes the idle work: each thread runs it once when it has
    // no task left in this loop or in later ones, until it is replaced. Workers may run it at any time
    // until then, so it must live as long as the pool. It must not throw.
    void parallelFor(int tasks, const std::function<void(int)>& fn, const Idle* then);

private:
    void workerLoop(int self);
    void runTasks(uint32_t loop, int self);
    void runTask(int task);
    // Runs the idle work if this thread has not run the current one yet; `done` is the generation it last
    // ran.
    void runIdle(int self, uint64_t& done, const Stop& stop);

    std::vector<std::thread> workers_;
    // The current loop, written by the caller before it publishes the loop in claim_. A worker reads fn_
    // only after claiming a task of that loop, which keeps the loop (and fn_) alive until the task is done.
    std::atomic<const std::function<void(int)>*> fn_{nullptr};
    std::atomic<int> tasks_{0};
    // Loop number in the high 32 bits, next unclaimed task in the low ones: a claim made for a loop that
    // has ended fails, however late its worker runs. The first tasks are claimed in firstTasks_ instead.
    std::atomic<uint64_t> claim_{0};
    // Loop number in the high 32 bits, and a bit for each of the first min(tasks, size(), 32) tasks still
    // unclaimed: task i is thread i's to take first.
    std::atomic<uint64_t> firstTasks_{0};
    std::atomic<int> done_{0}; // tasks of the current loop that have returned
    std::atomic<uint32_t> loop_{0};
    std::atomic<bool> stop_{false};
    // The idle work, and a count of the times it was set: written by the caller before it publishes a loop.
    std::atomic<const Idle*> idle_{nullptr};
    std::atomic<uint64_t> idleGeneration_{0};
    uint64_t callerIdleDone_ = 0; // the caller's
    std::mutex mutex_;            // guards sleeping, error_
    std::condition_variable wake_;
    std::exception_ptr error_;
};

} // namespace corvane::lm
