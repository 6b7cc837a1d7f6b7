/*
 * Records consents and events in one shared list instead of sending them, so a test can check how
 * they interleave, for instance that a consent was applied before the first event.
 */
#pragma once

#include "kit/telemetry/TelemetryReporting.h"

#include <QList>
#include <variant>

namespace corvane {

// Keeps every call it is given, in order, for tests. GUI thread only.
class InMemoryTelemetry final : public TelemetryReporting {
public:
    using Call = std::variant<TelemetryConsent, TelemetryEvent>;

    void record(const TelemetryEvent& event) override { m_calls.append(event); }
    void apply(const TelemetryConsent& consent) override { m_calls.append(consent); }

    // A reference to the live list: later calls and clear() show through it, unlike the copies
    // made by events() and consents().
    const QList<Call>& calls() const { return m_calls; }
    // Filters out the consents and keeps the events in the order they were recorded.
    QList<TelemetryEvent> events() const {
        QList<TelemetryEvent> out;
        for (const Call& call : m_calls)
            if (const auto* event = std::get_if<TelemetryEvent>(&call))
                out.append(*event);
        return out;
    }
    QList<TelemetryConsent> consents() const {
        QList<TelemetryConsent> out;
        for (const Call& call : m_calls)
            if (const auto* consent = std::get_if<TelemetryConsent>(&call))
                out.append(*consent);
        return out;
    }
    void clear() { m_calls.clear(); }

private:
    QList<Call> m_calls;
};

} // namespace corvane
