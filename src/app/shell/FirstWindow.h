#pragma once

#include "kit/models/WritingMode.h"

#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace corvane {

// What the launch opens first, from three facts read once.
struct FirstWindow {
    enum class Shows { onboarding, modelSettings, nothing };
    bool startsDownload = false;
    Shows shows = Shows::nothing;

    // The first launch (welcome not seen) downloads a missing model at once and shows the onboarding, as
    // does CORVANE_SHOW_ONBOARDING=1 (without downloading); otherwise a missing model opens the settings on
    // the model section, and a ready one opens nothing.
    static FirstWindow decide(bool hasSeenWelcome, bool isModelReady, bool forcesOnboarding);
    static bool forcesOnboarding(const QProcessEnvironment& environment);

    bool operator==(const FirstWindow&) const = default;
};

// The request run at launch from CORVANE_DEMO_TEXT, in the mode CORVANE_DEMO_MODE names exactly
// (correct otherwise). None when the text is absent or empty.
struct DemoRequest {
    WritingMode mode = WritingMode::correct;
    QString text;

    static std::optional<DemoRequest> from(const QProcessEnvironment& environment);

    bool operator==(const DemoRequest&) const = default;
};

} // namespace corvane
