#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <optional>

// Helpers to drive coroutines from tests, on the test thread's event loop (see support/main.cpp).
namespace corvane::testing {

// Spins an event loop until the task finishes; returns its value or rethrows its exception.
template <typename T> T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    auto drive = [](QCoro::Task<T>& task, QEventLoop& loop, bool& done, std::exception_ptr& error,
                    auto& value) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                value = true;
            } else {
                value = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto driver = drive(task, loop, done, error, value);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// What a round does with the global thread pool's threads once its work is done. QThreadPool::waitForDone()
// ends them all; a running application keeps them, so a benchmark that times a round keeps them too rather
// than count ending them (and starting new ones for the next work).
enum class PoolThreads { end, keep };

// Delivers the events posted so far, then those they posted, a fixed number of rounds. Each round first lets
// the work running on the global thread pool (detection, parsing) finish, so its results are among the posted
// events, then delivers only what was posted before it began: a test can advance one hop at a time with
// step().
inline void step(PoolThreads threads = PoolThreads::end) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (threads == PoolThreads::end) {
        pool->waitForDone();
    } else {
        // A thread counts as active from the moment it takes a task until it waits for the next one.
        while (pool->activeThreadCount() > 0)
            QThread::yieldCurrentThread();
    }
    QCoreApplication::sendPostedEvents();
}

inline void settle(int rounds = 32, PoolThreads threads = PoolThreads::end) {
    for (int i = 0; i < rounds; ++i)
        step(threads);
}

// A task started now and watched: its outcome is recorded once it finishes.
template <typename T> struct Started {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    bool failedWith(auto predicate) const {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return predicate(e);
        } catch (...) {
            return false;
        }
    }
};

template <typename T> std::shared_ptr<Started<T>> start(QCoro::Task<T> task) {
    auto outcome = std::make_shared<Started<T>>();
    auto watch = [](QCoro::Task<T> task, std::shared_ptr<Started<T>> outcome) -> QCoro::Task<> {
        try {
            outcome->value = co_await task;
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
    };
    watch(std::move(task), outcome); // detached: runs on while the returned outcome is watched
    return outcome;
}

} // namespace corvane::testing
