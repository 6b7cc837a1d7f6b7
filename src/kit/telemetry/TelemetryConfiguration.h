#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace corvane {

// Where events go. The system holds no project of its own: a run supplies one through its environment,
// a build through its own pair; without either telemetry stays inert.
struct TelemetryConfiguration {
    QString token; // trimmed, never empty
    QUrl host;     // https, with a non-empty host

    static constexpr const char* tokenKey = "CORVANE_POSTHOG_TOKEN";
    static constexpr const char* hostKey = "CORVANE_POSTHOG_HOST";
    static constexpr const char* tokenInfoKey = "CorvanePostHogToken";
    static constexpr const char* hostInfoKey = "CorvanePostHogHost";

    // Both values trimmed; the token not empty; the host an https URL with a host. Else nothing.
    static std::optional<TelemetryConfiguration> make(const std::optional<QString>& token,
                                                      const std::optional<QString>& host);

    // The environment pair when it gives a configuration, else the build's pair (string values only).
    // The two sources are never mixed.
    static std::optional<TelemetryConfiguration> resolve(const QProcessEnvironment& environment,
                                                         const QVariantMap& info);

    bool operator==(const TelemetryConfiguration&) const = default;
};

} // namespace corvane
