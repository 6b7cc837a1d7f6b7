#pragma once

#include "kit/models/LLMModel.h"
#include "kit/models/ModelInstallState.h"

#include <QString>
#include <optional>

namespace corvane {

// What the download step shows for one state of the model catalog.
struct OnboardingDownload {
    QString headline;
    QString message;
    QString title;
    QString trailing;
    double fraction = 0; // raw while downloading: whoever draws it clamps it
    QString note;
    bool isReady = false;
    bool canRetry = false;

    bool operator==(const OnboardingDownload&) const = default;

    // A failed download's note is its message, then the advice line when there is one.
    static OnboardingDownload of(const ModelInstallState& state, const LLMModel& model,
                                 const std::optional<QString>& error,
                                 const std::optional<QString>& advice = std::nullopt);
};

} // namespace corvane
