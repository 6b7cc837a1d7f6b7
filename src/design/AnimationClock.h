#pragma once

namespace corvane {

// The one source of animation time: seconds since 2001-01-01T00:00:00Z. Every timeline, orb and glow
// reads `now()` from the clock its window was given, so tests and snapshots drive animations with a
// ManualAnimationClock and never wait. Live times are of the order of 10⁹ s: keep them in double.
// Threads: read on the GUI thread.
class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    virtual double now() const = 0;
};

// The wall clock, with microsecond resolution.
class LiveAnimationClock final : public AnimationClock {
public:
    double now() const override;
};

// A clock that moves only when told.
class ManualAnimationClock final : public AnimationClock {
public:
    explicit ManualAnimationClock(double start = 0) : now_(start) {}
    double now() const override { return now_; }
    void set(double seconds) { now_ = seconds; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_;
};

} // namespace corvane
