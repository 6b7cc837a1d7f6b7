#pragma once

#include "designsystem/ThemedWidget.h"
#include "orb/OrbPainter.h"
#include "orb/OrbState.h"

#include <optional>

namespace corvane {

// The animated orb of one work state, in a square of `displaySize` points (the nominal 64 or 20 when
// none is given; the drawing scales with it). It draws a frame of its preset at the time of its window's
// clock × the preset's speed × its own speed, repainting through the window's timeline while visible.
// It shows a still frame instead when a frozen time is set (that time itself), or when it is paused,
// under reduce motion or on a static backdrop (0.6 × the rate). Greys are inverted on a dark theme;
// the automatic theme follows the palette's isDark.
//
// Accessibility: one element named after the state ("Working…", "Thinking…" for breathing); a host that
// shows the orb as decoration hides it with hideFromAccessibility().
// Threads: GUI thread.
class OrbView : public ThemedWidget {
    Q_OBJECT
public:
    explicit OrbView(orb::OrbState state, orb::OrbSize size = orb::OrbSize::px64, QWidget* parent = nullptr);

    void setState(orb::OrbState state);
    void setNominalSize(orb::OrbSize size);
    void setTheme(orb::OrbTheme theme);
    void setSpeed(double speed);
    void setPaused(bool paused);
    void setDisplaySize(std::optional<double> side);
    // A time at which the orb stands still (not multiplied by any rate); none lets it animate.
    void setFrozenTime(std::optional<double> seconds);

    orb::OrbState state() const { return state_; }
    double side() const;
    // The time and inversion the next paint uses.
    orb::OrbTime frameTime() const;
    bool paintsDark() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void environmentChanged(const ThemeEnvironment& previous) override;

private:
    void changed();

    orb::OrbState state_;
    orb::OrbSize size_;
    orb::OrbTheme theme_ = orb::OrbTheme::automatic;
    double speed_ = 1;
    bool paused_ = false;
    std::optional<double> displaySize_;
    std::optional<double> frozenTime_;
};

} // namespace corvane
