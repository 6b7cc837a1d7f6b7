#pragma once

#include "design/CubicBezier.h"
#include "design/Spring.h"

#include <variant>

namespace corvane {

// How an animated change moves from its start to its target: a timing curve over a duration, or a
// spring, either after a delay. Reduced motion picks a different timing (a short ease-out) or none;
// `instant()` is the change with no animation at all.
class MotionTiming {
public:
    static MotionTiming instant();
    static MotionTiming curve(CubicBezier curve, double duration, double delay = 0);
    static MotionTiming spring(Spring spring, double delay = 0);

    // The share of the change done `elapsed` seconds after it was asked for (delay included): 0 before
    // the delay, 1 once finished; a spring may pass 1 on its way.
    double progress(double elapsed) const;
    // Delay plus the time to finish (a spring's settling time).
    double totalDuration() const;
    bool isFinished(double elapsed) const { return elapsed >= totalDuration(); }

    MotionTiming withDelay(double delay) const;
    double delay() const { return delay_; }

    bool operator==(const MotionTiming&) const = default;

private:
    struct Instant {
        bool operator==(const Instant&) const = default;
    };
    struct Curve {
        CubicBezier curve;
        double duration = 0;
        bool operator==(const Curve&) const = default;
    };
    using Kind = std::variant<Instant, Curve, Spring>;

    MotionTiming(Kind kind, double delay) : kind_(kind), delay_(delay) {}

    Kind kind_;
    double delay_ = 0;
};

// One animated number, read at paint time: `value(now)` is where it is at that instant, and at rest it
// is its target, so one paint path serves every frame. Setting a new target starts from where the value
// is now. Times are seconds of the window's AnimationClock.
// Threads: owned by the view that paints it (GUI thread).
class AnimatedValue {
public:
    explicit AnimatedValue(double value = 0) : from_(value), to_(value) {}

    // Moves towards `target` from the current value at `now`; no-op when the target is unchanged.
    void animateTo(double target, double now, const MotionTiming& timing);
    // Jumps to `target` with no animation.
    void setImmediately(double target);

    double value(double now) const;
    double target() const { return to_; }
    bool isAnimating(double now) const;

private:
    double from_;
    double to_;
    double start_ = 0;
    MotionTiming timing_ = MotionTiming::instant();
};

} // namespace corvane
