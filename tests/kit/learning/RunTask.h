#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace corvane::test {

namespace detail {

struct Unit {};

template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<Stored<T>>* result, std::exception_ptr* error,
                        bool* done, QEventLoop** loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result->emplace();
        } else {
            result->emplace(co_await std::move(task));
        }
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    if (*loop)
        (*loop)->quit();
}

} // namespace detail

// Runs a task to its end and returns its value or rethrows its exception. A task that suspends (awaiting
// a worker thread, say) is driven by a local event loop, which needs a QCoreApplication; one that never
// suspends needs none.
template <typename T> T runTask(QCoro::Task<T> task) {
    std::optional<detail::Stored<T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop* loop = nullptr;
    auto driver = detail::drive<T>(std::move(task), &result, &error, &done, &loop);
    if (!done) {
        QEventLoop local;
        loop = &local;
        local.exec();
        loop = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace corvane::test
