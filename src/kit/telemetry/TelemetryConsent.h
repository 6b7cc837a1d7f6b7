#pragma once

#include <QDateTime>
#include <optional>

namespace corvane {

// The user's two separate, opt-in consents.
struct TelemetryConsent {
    bool crashReports = false;
    bool usageStatistics = false;
    // When crash sharing was last turned on: a crash stamped earlier is never sent. Absent: no bound.
    std::optional<QDateTime> crashReportsSince;

    static TelemetryConsent none() { return {}; }
    bool sharesAnything() const { return crashReports || usageStatistics; }
    bool operator==(const TelemetryConsent&) const = default;
};

} // namespace corvane
