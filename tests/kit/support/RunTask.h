#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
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

// Delivers the events posted so far, then those they posted, a fixed number of rounds. Each round first lets
// the work running on the global thread pool (detection, parsing) finish, so its results are among the posted
// events, then delivers only what was posted before it began: a test can advance one hop at a time with step().
inline void step() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

inline void settle(int rounds = 32) {
    for (int i = 0; i < rounds; ++i)
        step();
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
