#pragma once

#include "design/RGBA.h"

#include <QList>
#include <QRectF>

class QPainter;

namespace corvane {

// Painters of the progress gauges and the streak flame: pure functions of their inputs, used by the
// widgets below and by any view that draws a gauge inside its own paint.

// A circular gauge inside `frame`: the track (full circle, butt caps) and the arc from 12 o'clock
// clockwise to `fraction` (round caps), both inset by half the line width so the strokes stay inside
// the frame. A fraction of 0 draws only the track; the fraction is not clamped here.
void paintRing(QPainter& painter, const QRectF& frame, double fraction, double lineWidth, const RGBA& color,
               const RGBA& track);

// A horizontal gauge: a capsule track across the width and a capsule fill of `fraction` × width with
// the gradient from left to right.
void paintBar(QPainter& painter, const QRectF& frame, double fraction, const QList<RGBA>& gradient,
              const RGBA& track);

// The "flame.fill" symbol at `pointSize`, semibold, centred in `frame`, grown and leaned by `lean` (0 to
// 1) about the bottom centre of the symbol.
void paintFlame(QPainter& painter, const QRectF& frame, double pointSize, double lean, const RGBA& color);

} // namespace corvane
