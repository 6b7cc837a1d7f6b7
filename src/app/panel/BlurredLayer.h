#pragma once

#include <QRectF>
#include <functional>

class QPainter;

namespace corvane {

// Draws what `draw` paints inside `area` (painter coordinates) blurred by `radius` points, as a fading word
// is: the drawing goes to a transparent layer at the painter's pixel ratio, is blurred (a Gaussian of
// σ = radius / 2) and laid back with the painter's opacity. A radius near zero draws directly.
void paintBlurred(QPainter& painter, const QRectF& area, double radius,
                  const std::function<void(QPainter&)>& draw);

} // namespace corvane
