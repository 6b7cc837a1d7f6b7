#pragma once

#include "kit/telemetry/TelemetryReporting.h"

#include <functional>
#include <memory>

namespace corvane {

// Whether "app_launched" already went out in this process.
struct LaunchReport {
    bool isSent = false;

    // True, and marks the report sent, the first time usage statistics are on; false otherwise.
    bool takeIfDue(const TelemetryConsent& consent) {
        if (!consent.usageStatistics || isSent)
            return false;
        isSent = true;
        return true;
    }
    bool operator==(const LaunchReport&) const = default;
};

// Ties telemetry to the settings: applies the user's consent to the reporter, sends the launch report
// once per process as soon as usage statistics are allowed, and reports the end of the onboarding. What
// may leave the machine is decided by the reporter and the filter, not here.
//
// GUI thread only. The settings are passed in as values so that this does not depend on the settings
// object: the caller reads the consent and, only when the launch report is due, the summary.
class TelemetryCoordinator {
public:
    using SummaryReader = std::function<TelemetryEvent::SettingsSummary()>;

    explicit TelemetryCoordinator(std::shared_ptr<TelemetryReporting> reporter);

    // At launch and whenever the sharing settings change.
    void syncConsent(const TelemetryConsent& consent, const SummaryReader& summary);
    // When the onboarding window closes, finished or dismissed, with the consent it just set.
    void onboardingEnded(const TelemetryConsent& consent, const SummaryReader& summary,
                         const TelemetryEvent::OnboardingSummary& onboarding);

    const LaunchReport& launchReport() const { return m_launchReport; }

private:
    std::shared_ptr<TelemetryReporting> m_reporter;
    LaunchReport m_launchReport;
};

} // namespace corvane
