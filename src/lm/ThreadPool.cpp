#include "lm/ThreadPool.h"

#include <chrono>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace corvane::lm {

namespace {
inline void cpuRelax() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}
} // namespace

ThreadPool::ThreadPool(int threads) {
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < threads; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    for (auto& t : workers_)
        t.join();
}

void ThreadPool::runTasks() {
    for (;;) {
        int i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= tasks_)
            break;
        try {
            (*fn_)(i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_)
                error_ = std::current_exception();
        }
    }
}

void ThreadPool::workerLoop() {
    uint64_t seen = 0;
    for (;;) {
        // Spin for a short while: the next loop usually follows within microseconds.
        auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        int spins = 0;
        while (epoch_.load(std::memory_order_acquire) == seen && !stop_.load(std::memory_order_relaxed)) {
            cpuRelax();
            if (++spins % 64 == 0)
                std::this_thread::yield(); // let a descheduled peer run when cores are oversubscribed
            if (spins % 256 == 0 && std::chrono::steady_clock::now() > spinUntil) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return epoch_.load() != seen || stop_.load(); });
            }
        }
        if (stop_.load())
            return;
        seen = epoch_.load(std::memory_order_acquire);
        runTasks();
        busy_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void ThreadPool::parallelFor(int tasks, const std::function<void(int)>& fn) {
    if (tasks <= 0)
        return;
    if (workers_.empty() || tasks == 1) {
        for (int i = 0; i < tasks; ++i)
            fn(i);
        return;
    }
    fn_ = &fn;
    tasks_ = tasks;
    next_.store(0, std::memory_order_relaxed);
    busy_.store(int(workers_.size()), std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        epoch_.fetch_add(1, std::memory_order_acq_rel);
    }
    wake_.notify_all();
    runTasks();
    for (int spins = 1; busy_.load(std::memory_order_acquire) != 0; ++spins) {
        cpuRelax();
        if (spins % 64 == 0)
            std::this_thread::yield();
    }
    fn_ = nullptr;
    std::exception_ptr e;
    {
        std::lock_guard lock(mutex_);
        std::swap(e, error_);
    }
    if (e)
        std::rethrow_exception(e);
}

} // namespace corvane::lm
