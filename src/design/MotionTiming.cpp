/*
 * Turns elapsed seconds into a share of a change, and blends a start and a target value by that
 * share. AnimatedValue stores where and when it started and with which timing, and works out its
 * position anew at each read, so nothing has to tick. Reads and animateTo() must use the same
 * clock, since start_ is subtracted from `now`.
 */
#include "design/MotionTiming.h"

#include <algorithm>

namespace corvane {

MotionTiming MotionTiming::instant() {
    return MotionTiming(Instant{}, 0);
}

MotionTiming MotionTiming::curve(CubicBezier curve, double duration, double delay) {
    return MotionTiming(Curve{curve, duration}, delay);
}

MotionTiming MotionTiming::spring(Spring spring, double delay) {
    return MotionTiming(spring, delay);
}

MotionTiming MotionTiming::withDelay(double delay) const {
    return MotionTiming(kind_, delay);
}

double MotionTiming::progress(double elapsed) const {
    const double t = elapsed - delay_;
    if (std::holds_alternative<Instant>(kind_))
        return t >= 0 ? 1 : 0;
    // The negated test also sends NaN to 0.
    if (!(t > 0))
        return 0;
    if (const auto* c = std::get_if<Curve>(&kind_))
        return c->duration > 0 ? c->curve.value(t / c->duration) : 1;
    const auto& s = std::get<Spring>(kind_);
    // A spring only nears its target, so from the settling time on it is snapped to exactly 1.
    return t >= s.settlingDuration() ? 1 : s.value(t);
}

double MotionTiming::totalDuration() const {
    if (const auto* c = std::get_if<Curve>(&kind_))
        return delay_ + std::max(c->duration, 0.0);
    if (const auto* s = std::get_if<Spring>(&kind_))
        return delay_ + s->settlingDuration();
    return delay_;
}

void AnimatedValue::animateTo(double target, double now, const MotionTiming& timing) {
    if (target == to_)
        return;
    // Read before the fields change, as value() depends on them: a move from 0 to 10 retargeted at
    // 4 restarts from 4.
    const double current = value(now);
    from_ = current;
    to_ = target;
    start_ = now;
    timing_ = timing;
}

void AnimatedValue::setImmediately(double target) {
    from_ = to_ = target;
    timing_ = MotionTiming::instant();
}

double AnimatedValue::value(double now) const {
    const double elapsed = now - start_;
    if (timing_.isFinished(elapsed))
        return to_;
    return from_ + (to_ - from_) * timing_.progress(elapsed);
}

bool AnimatedValue::isAnimating(double now) const {
    return from_ != to_ && !timing_.isFinished(now - start_);
}

} // namespace corvane
