#pragma once

#include "kit/telemetry/TelemetryConsent.h"
#include "kit/telemetry/TelemetryEvent.h"

namespace corvane {

// The seam through which the coordinator and the assist session report. Called on the GUI thread.
class TelemetryReporting {
public:
    virtual ~TelemetryReporting() = default;
    // Hands the event to the analytics service. Never fails towards the caller; may drop the event.
    virtual void record(const TelemetryEvent& event) = 0;
    // Makes the analytics client follow the consent.
    virtual void apply(const TelemetryConsent& consent) = 0;
};

// Telemetry that stays silent: for fixtures, demos and snapshots.
class NoTelemetry final : public TelemetryReporting {
public:
    void record(const TelemetryEvent&) override {}
    void apply(const TelemetryConsent&) override {}
};

} // namespace corvane
