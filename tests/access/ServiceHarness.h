#pragma once

#include "FakePorts.h"
#include "access/AtspiSelectionService.h"
#include "kit/app/CorvaneError.h"

#include <QCoroTimer>
#include <QEventLoop>
#include <chrono>
#include <gtest/gtest.h>
#include <variant>

QT_BEGIN_NAMESPACE
// Readable failures: gtest prints a QString as its text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace corvane::testing {

// The service over fake ports, with a pause that records its waits and moves a fake clock. By default a
// pause does not suspend, so a capture runs to its end at once; `yields` makes each pause a turn of the
// event loop, for tests that interleave two operations.
struct ServiceHarness {
    std::shared_ptr<FakeFocus> focus = std::make_shared<FakeFocus>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    QList<double> pauses;
    double clock = 0;
    std::function<void()> onPause = [] {};
    bool yields = false;
    AtspiSelectionService service{focus, clipboard, keyboard,
                                  [this](double seconds) -> QCoro::Task<void> {
                                      pauses.append(seconds);
                                      clock += seconds;
                                      onPause();
                                      if (yields)
                                          co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                                  },
                                  [this] { return clock; }};

    std::shared_ptr<FakeTextElement> focusElement() {
        auto element = std::make_shared<FakeTextElement>();
        focus->elements = {element};
        return element;
    }

    QList<double> pausesOf(double seconds) const {
        QList<double> matching;
        for (double p : pauses)
            if (p == seconds)
                matching.append(p);
        return matching;
    }
};

// Runs the task to its end on the event loop: the value, or the CorvaneError it threw. (QCoro::waitFor
// would wait forever on a task that throws.)
template <class T> std::variant<T, CorvaneError> outcome(QCoro::Task<T>&& task) {
    std::optional<std::variant<T, CorvaneError>> result;
    QEventLoop loop;
    auto settle = [&](QCoro::Task<T> running) -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(running));
        } catch (const CorvaneError& error) {
            result.emplace(error);
        } catch (...) {
            result.emplace(CorvaneError::generationFailed(QStringLiteral("unexpected exception")));
        }
        loop.quit();
    };
    auto settled = settle(std::move(task));
    if (!result)
        loop.exec();
    return *result;
}

inline std::optional<CorvaneError> failure(QCoro::Task<void>&& task) {
    auto wrapped = [](QCoro::Task<void> running) -> QCoro::Task<bool> {
        co_await std::move(running);
        co_return true;
    };
    const auto result = outcome(wrapped(std::move(task)));
    if (auto* error = std::get_if<CorvaneError>(&result))
        return *error;
    return std::nullopt;
}

template <class T> CorvaneError::Kind errorKind(const std::variant<T, CorvaneError>& result) {
    EXPECT_TRUE(std::holds_alternative<CorvaneError>(result)) << "expected an error";
    return std::holds_alternative<CorvaneError>(result) ? std::get<CorvaneError>(result).kind()
                                                        : CorvaneError::Kind::malformedResponse;
}

template <class T> T value(const std::variant<T, CorvaneError>& result) {
    if (auto* error = std::get_if<CorvaneError>(&result)) {
        ADD_FAILURE() << "unexpected error " << error->what();
        return T{};
    }
    return std::get<T>(result);
}

} // namespace corvane::testing
