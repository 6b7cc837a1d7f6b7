#pragma once

#include "orb/OrbFrame.h"
#include "orb/OrbPresets.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <optional>

class QPainter;

namespace corvane::orb {

// The grey of a mark: `white` clamped to 0...1 (not a number gives 0), inverted on a dark theme,
// quantised to 8 bits (halves away from zero), with the mark's opacity.
QColor orbColour(double white, double a, bool dark);

// Whether a theme paints inverted greys: dark always, automatic when the surrounding scheme is dark.
constexpr bool paintsDark(OrbTheme theme, bool schemeIsDark) {
    return theme == OrbTheme::dark || (theme == OrbTheme::automatic && schemeIsDark);
}

// Paints a frame drawn on a canvas of side `nominal` into the square `target`, scaled by
// target side / nominal: every line in order, then every dot in order above them. Lines use flat caps.
// Under a plain scale-and-move transform (every view and snapshot) the orb is rasterised into a
// device-pixel image with analytic disc coverage and blitted unscaled, several times faster than one
// antialiased ellipse per dot; any other transform falls back to paintOrbFrameVector.
void paintOrbFrame(QPainter& painter, const OrbFrame& frame, double nominal, const QRectF& target, bool dark);
// The same with one QPainter stroke per line and one ellipse per dot: the reference picture.
void paintOrbFrameVector(QPainter& painter, const OrbFrame& frame, double nominal, const QRectF& target,
                         bool dark);

// Which time the orb shows. A frozen time is shown as it is (not multiplied by the rate) and wins; a
// paused orb, or one under reduced motion or drawn into a still picture, shows its still frame at
// 0.6 × rate; otherwise it animates at rate × now. The rate is the preset's speed × the view's speed.
struct OrbTime {
    double t = 0;
    bool animating = false;
};
OrbTime orbTime(double presetSpeed, double viewSpeed, bool still, std::optional<double> frozenTime,
                double now);

// One frozen frame as PNG bytes: a transparent square of side nominal × scale pixels with the orb's
// greys (inverted when `dark`) at time t itself. Empty when the image cannot be made or encoded.
QByteArray orbSnapshotPng(OrbState state, OrbSize size, bool dark, double t, double scale);

} // namespace corvane::orb
