#pragma once

#include "kit/telemetry/TelemetryConsent.h"

namespace corvane {

// What the analytics client must do after a consent change.
struct TelemetryTransition {
    enum class Kind { start, none, restart, stop };

    // What the analytics client is doing.
    struct State {
        bool isRunning = false;
        // A crash handler was installed in this process. Handlers are never uninstalled, so this never
        // goes back to false.
        bool hasCrashHandler = false;
        bool operator==(const State&) const = default;
    };

    Kind kind = Kind::none;
    // For start only: whether a crash handler is installed with it.
    bool capturesCrashes = false;

    static TelemetryTransition start(bool capturesCrashes) { return {Kind::start, capturesCrashes}; }
    static TelemetryTransition none() { return {Kind::none, false}; }
    static TelemetryTransition restart() { return {Kind::restart, false}; }
    static TelemetryTransition stop() { return {Kind::stop, false}; }

    // The client keeps running while either consent is on, and is never asked for a second handler.
    static TelemetryTransition from(State state, const TelemetryConsent& consent);
    State appliedTo(State state) const;

    bool operator==(const TelemetryTransition&) const = default;
};

} // namespace corvane
