#pragma once

#include "kit/app/CorvaneError.h"

#include <optional>

namespace corvane {

// What the failure card says and offers for an error, decided without drawing.
struct FailureCardContent {
    enum class Action { none, openModelSettings, retry, openAccessibilitySettings };

    QString symbol; // the painted icon's name: "lock" or "exclamationmark.bubble"
    QString title;
    std::optional<QString> detail;
    QString primaryTitle; // empty without a primary button
    Action primary = Action::none;

    static FailureCardContent make(const CorvaneError& error);
};

} // namespace corvane
