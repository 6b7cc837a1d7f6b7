/*
 * Picks the single step that brings the client into line with the consent, and predicts the state
 * after it. Passing that state back to from with the same consent yields none.
 */
#include "kit/telemetry/TelemetryTransition.h"

namespace corvane {

TelemetryTransition TelemetryTransition::from(State state, const TelemetryConsent& consent) {
    if (consent.crashReports) {
        if (!state.isRunning)
            return start(!state.hasCrashHandler);
        // A handler comes only with a start, so a running client without one must restart.
        return state.hasCrashHandler ? none() : restart();
    }
    if (consent.usageStatistics)
        return state.isRunning ? none() : start(false);
    return state.isRunning ? stop() : none();
}

TelemetryTransition::State TelemetryTransition::appliedTo(State state) const {
    switch (kind) {
    case Kind::none:
        return state;
    case Kind::start:
        // An earlier handler outlives a start that does not capture crashes.
        return {true, state.hasCrashHandler || capturesCrashes};
    case Kind::restart:
        return {true, true};
    case Kind::stop:
        return {false, state.hasCrashHandler};
    }
    return state;
}

} // namespace corvane
