#include "lm/ThreadPool.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <sched.h>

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

// The CPUs this process may run on: a process confined to a few cores (taskset, a container's cpuset)
// would otherwise start a thread per core of the machine and time-share its own passes.
int usableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}
} // namespace

ThreadPool::ThreadPool(int threads) {
    if (threads <= 0)
        threads = usableCpus();
    for (int i = 1; i < threads; ++i)
        workers_.emplace_back([this, i] { workerLoop(i); });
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

bool ThreadPool::Stop::operator()() const {
    if (tasks_ >= 0)
        return pool_.done_.load(std::memory_order_acquire) >= tasks_;
    return pool_.loop_.load(std::memory_order_acquire) != loop_ ||
           pool_.stop_.load(std::memory_order_relaxed);
}

void ThreadPool::runTask(int task) {
    try {
        (*fn_.load(std::memory_order_relaxed))(task);
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!error_)
            error_ = std::current_exception();
    }
    done_.fetch_add(1, std::memory_order_release);
}

void ThreadPool::runTasks(uint32_t loop, int self) {
    // A claim names its loop, so one made late, for a loop that has ended, fails.
    auto claimFirst = [&](int i) {
        uint64_t f = firstTasks_.load(std::memory_order_acquire);
        const uint64_t bit = uint64_t(1) << i;
        while (uint32_t(f >> 32) == loop && (f & bit))
            if (firstTasks_.compare_exchange_weak(f, f & ~bit, std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
                return true;
        return false;
    };
    if (self < 32 && claimFirst(self))
        runTask(self);
    for (;;) {
        uint64_t c = claim_.load(std::memory_order_acquire);
        if (uint32_t(c >> 32) != loop || uint32_t(c) >= uint32_t(tasks_.load(std::memory_order_acquire)))
            break;
        if (claim_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            runTask(int(uint32_t(c)));
    }
    // The first tasks of threads that have not come yet.
    for (;;) {
        const uint64_t f = firstTasks_.load(std::memory_order_acquire);
        if (uint32_t(f >> 32) != loop || uint32_t(f) == 0)
            return;
        const int i = std::countr_zero(uint32_t(f));
        if (claimFirst(i))
            runTask(i);
    }
}

void ThreadPool::runIdle(int self, uint64_t& done, const Stop& stop) {
    const uint64_t generation = idleGeneration_.load(std::memory_order_acquire);
    if (generation == done)
        return;
    if (const Idle* idle = idle_.load(std::memory_order_acquire))
        (*idle)(self, stop);
    if (!stop()) // else it was cut short, and runs again at the next chance
        done = generation;
}

void ThreadPool::workerLoop(int self) {
    uint32_t seen = 0;
    uint64_t idleDone = 0;
    for (;;) {
        // Spin while loops keep coming (a generation runs hundreds a second), then sleep. Both a stretch of
        // time and a number of turns must pass: on a busy machine a worker may be held back for longer than
        // the stretch, and one that slept through loops would leave them all to the caller.
        auto spinUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        int spins = 0;
        while (loop_.load(std::memory_order_acquire) == seen && !stop_.load(std::memory_order_relaxed)) {
            if (idleGeneration_.load(std::memory_order_relaxed) != idleDone) {
                runIdle(self, idleDone, Stop(*this, seen, -1));
                continue;
            }
            cpuRelax();
            if (++spins % 64 == 0)
                std::this_thread::yield(); // let a descheduled peer run when cores are oversubscribed
            if (spins % 256 == 0 && spins >= 16384 && std::chrono::steady_clock::now() > spinUntil) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return loop_.load() != seen || stop_.load(); });
            }
        }
        if (stop_.load())
            return;
        seen = loop_.load(std::memory_order_acquire);
        runTasks(seen, self);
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
    const uint32_t loop = loop_.load(std::memory_order_relaxed) + 1;
    // Close the last loop's claims first: a worker that read its claim word before it ended, and reads the
    // new task count, must not claim in it (and run the new fn) once the count changes.
    claim_.store(uint64_t(loop) << 32 | UINT32_MAX, std::memory_order_relaxed);
    fn_.store(&fn, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    tasks_.store(tasks, std::memory_order_release);
    const int first = std::min({tasks, size(), 32});
    firstTasks_.store(uint64_t(loop) << 32 | ((uint64_t(1) << first) - 1), std::memory_order_release);
    claim_.store(uint64_t(loop) << 32 | uint32_t(first), std::memory_order_release);
    {
        std::lock_guard lock(mutex_);
        loop_.store(loop, std::memory_order_release);
    }
    wake_.notify_all();
    runTasks(loop, 0);
    runIdle(0, callerIdleDone_, Stop(*this, loop, tasks));
    for (int spins = 1; done_.load(std::memory_order_acquire) != tasks; ++spins) {
        cpuRelax();
        if (spins % 64 == 0)
            std::this_thread::yield();
    }
    std::exception_ptr e;
    {
        std::lock_guard lock(mutex_);
        std::swap(e, error_);
    }
    if (e)
        std::rethrow_exception(e);
}

void ThreadPool::parallelFor(int tasks, const std::function<void(int)>& fn, const Idle* then) {
    idle_.store(then, std::memory_order_relaxed);
    idleGeneration_.fetch_add(1, std::memory_order_release);
    parallelFor(tasks, fn);
}

} // namespace corvane::lm
