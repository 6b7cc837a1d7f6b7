/*
 * Decides what a launch opens and which demo request it runs, from plain values and the process
 * environment, without side effects.
 */
#include "shell/FirstWindow.h"

namespace corvane {

FirstWindow FirstWindow::decide(bool hasSeenWelcome, bool isModelReady, bool forcesOnboarding) {
    FirstWindow decision;
    // Forcing the onboarding plays no part here: with the welcome seen, the model missing and the
    // onboarding forced, the onboarding shows and no download starts.
    decision.startsDownload = !hasSeenWelcome && !isModelReady;
    if (!hasSeenWelcome || forcesOnboarding)
        decision.shows = Shows::onboarding;
    else if (!isModelReady)
        decision.shows = Shows::modelSettings;
    return decision;
}

bool FirstWindow::forcesOnboarding(const QProcessEnvironment& environment) {
    return environment.value(QStringLiteral("CORVANE_SHOW_ONBOARDING")) == QLatin1String("1");
}

std::optional<DemoRequest> DemoRequest::from(const QProcessEnvironment& environment) {
    const QString text = environment.value(QStringLiteral("CORVANE_DEMO_TEXT"));
    if (text.isEmpty())
        return std::nullopt;
    // An absent or unknown mode does not cancel the request; it runs in the correct mode.
    const auto mode = fromRawValue<WritingMode>(environment.value(QStringLiteral("CORVANE_DEMO_MODE")));
    return DemoRequest{mode.value_or(WritingMode::correct), text};
}

} // namespace corvane
