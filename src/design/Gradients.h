#pragma once

#include "design/RGBA.h"

#include <QLinearGradient>
#include <QRectF>
#include <span>

namespace corvane {

// Linear gradients through token colours, in list order and evenly spaced, across a rectangle. One
// colour gives a uniform gradient; an empty list a gradient with no stops.
QLinearGradient diagonalGradient(std::span<const RGBA> colours,
                                 const QRectF& rect); // top-left to bottom-right
QLinearGradient verticalGradient(std::span<const RGBA> colours, const QRectF& rect);   // top to bottom
QLinearGradient horizontalGradient(std::span<const RGBA> colours, const QRectF& rect); // left to right

// The stops themselves: colour i at i / (n − 1) (a lone colour at 0 and 1).
QGradientStops evenStops(std::span<const RGBA> colours);

} // namespace corvane
