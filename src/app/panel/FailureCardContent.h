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

    // `accessibilityTurnedOnThisRun`: Corvane turned the desktop's accessibility on while applications
    // ran, so a selection that was not found may be in a Qt application that cannot be read until it
    // starts again: the card says so.
    static FailureCardContent make(const CorvaneError& error, bool accessibilityTurnedOnThisRun = false);
};

} // namespace corvane
