#pragma once

#include "kit/app/CorvaneError.h"

#include <QString>
#include <exception>

namespace corvane {

// The outcome of an awaited step: its value, or the error it threw.
template <typename T> struct Attempt {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task) {
    Attempt<T> outcome;
    try {
        outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Whether the step threw a CorvaneError of that kind.
inline bool isError(const std::exception_ptr& error, CorvaneError::Kind kind) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneError& e) {
        return e.kind() == kind;
    } catch (...) {
        return false;
    }
}

// The notice of a learning-history write that failed.
inline QString progressNotSavedNotice() {
    return QStringLiteral("Ta progression n'a pas pu être enregistrée.");
}

// The notice of explanations the second pass could not write.
inline QString explanationsMissingNotice() {
    return QStringLiteral("Les explications n'ont pas pu être écrites. Réessaie dans un instant.");
}

} // namespace corvane
