#include "kit/telemetry/TelemetryCoordinator.h"

namespace corvane {

TelemetryCoordinator::TelemetryCoordinator(std::shared_ptr<TelemetryReporting> reporter)
    : m_reporter(std::move(reporter)) {}

void TelemetryCoordinator::syncConsent(const TelemetryConsent& consent, const SummaryReader& summary) {
    // Apply first, so that a client that was off is set up before anything is recorded.
    m_reporter->apply(consent);
    // Counts as sent once handed over, even if the reporter drops it: never retried.
    if (m_launchReport.takeIfDue(consent))
        m_reporter->record(TelemetryEvent::appLaunched(summary()));
}

void TelemetryCoordinator::onboardingEnded(const TelemetryConsent& consent, const SummaryReader& summary,
                                           const TelemetryEvent::OnboardingSummary& onboarding) {
    syncConsent(consent, summary);
    m_reporter->record(TelemetryEvent::onboardingEnded(onboarding));
}

} // namespace corvane
