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

// The notice of a learning-history write that failed.
inline QString progressNotSavedNotice() {
    return QStringLiteral("Ta progression n'a pas pu être enregistrée.");
}

// The notice of explanations the second pass could not write.
inline QString explanationsMissingNotice() {
    return QStringLiteral("Les explications n'ont pas pu être écrites. Réessaie dans un instant.");
}

} // namespace corvane
