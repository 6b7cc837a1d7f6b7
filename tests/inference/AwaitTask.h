/*
 * Lets synchronous test code wait for a coroutine. `awaitTask` starts a `settle` coroutine that
 * awaits the task, leaves its value or exception in the caller's locals and ends the event loop
 * the caller is running.
 */
#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

namespace corvane::testing {

namespace detail {

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T>& task, std::optional<T>& result, std::exception_ptr& error,
                         bool& done, QEventLoop& loop) {
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    // A task that ends without suspending gets here before exec() starts, when quit() has no
    // effect. The caller checks this flag to avoid entering a loop nobody would end.
    done = true;
    loop.quit();
}

inline QCoro::Task<void> settle(QCoro::Task<void>& task, std::exception_ptr& error, bool& done,
                                QEventLoop& loop) {
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

// Runs the calling thread's event loop until the task ends, and rethrows what it threw.
// (QCoro::waitFor never returns when the task throws.)
template <typename T> T awaitTask(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto settled = detail::settle(task, error, done, loop);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> result;
        // `settle` holds references to the locals above, so this function must not return before
        // it is done.
        auto settled = detail::settle(task, result, error, done, loop);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
        // With no exception stored, emplace() has run and the optional holds a value.
        return std::move(*result);
    }
}

template <typename T> T awaitTask(QCoro::Task<T>& task) {
    return awaitTask(std::move(task));
}

} // namespace corvane::testing
