#pragma once

#include "design/MotionTiming.h"

#include <QTransform>

class QRectF;

namespace corvane {

// The press feedback of every button: while held, the label shrinks to 0.96 and dims to 0.9 with a
// 0.12 s ease-out; under reduce motion it keeps its size and dims and brightens at once.
// Threads: owned by the button that paints it (GUI thread).
class PressFeedback {
public:
    static constexpr double pressedScale = 0.96;
    static constexpr double pressedOpacity = 0.9;
    static constexpr double duration = 0.12;

    // The targets for a pressed flag.
    static double scaleFor(bool pressed, bool reducesMotion);
    static double opacityFor(bool pressed);

    // A change of the pressed flag at `now`.
    void setPressed(bool pressed, bool reducesMotion, double now);
    double scale(double now) const { return m_scale.value(now); }
    double opacity(double now) const { return m_opacity.value(now); }
    bool isAnimating(double now) const { return m_scale.isAnimating(now) || m_opacity.isAnimating(now); }
    // Scale about the centre of `rect`.
    QTransform transform(const QRectF& rect, double now) const;

private:
    AnimatedValue m_scale{1.0};
    AnimatedValue m_opacity{1.0};
};

} // namespace corvane
