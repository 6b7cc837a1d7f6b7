/*
 * Turns a colour list into evenly spaced stops and sets them on a line across the rectangle; the
 * three public gradients differ only in the end points they pass on.
 */
#include "design/Gradients.h"

namespace corvane {

QGradientStops evenStops(std::span<const RGBA> colours) {
    QGradientStops stops;
    // A lone colour would divide by size − 1 = 0 below, so it is set at both ends; an empty list
    // skips the loop.
    if (colours.size() == 1) {
        stops.append({0.0, toQColor(colours[0])});
        stops.append({1.0, toQColor(colours[0])});
        return stops;
    }
    // Three colours land at 0, 0.5 and 1.
    for (std::size_t i = 0; i < colours.size(); ++i)
        stops.append({double(i) / double(colours.size() - 1), toQColor(colours[i])});
    return stops;
}

namespace {
QLinearGradient gradient(std::span<const RGBA> colours, QPointF start, QPointF end) {
    QLinearGradient g(start, end);
    g.setStops(evenStops(colours));
    return g;
}
} // namespace

QLinearGradient diagonalGradient(std::span<const RGBA> colours, const QRectF& rect) {
    return gradient(colours, rect.topLeft(), rect.bottomRight());
}

QLinearGradient verticalGradient(std::span<const RGBA> colours, const QRectF& rect) {
    return gradient(colours, QPointF(rect.center().x(), rect.top()),
                    QPointF(rect.center().x(), rect.bottom()));
}

QLinearGradient horizontalGradient(std::span<const RGBA> colours, const QRectF& rect) {
    return gradient(colours, QPointF(rect.left(), rect.center().y()),
                    QPointF(rect.right(), rect.center().y()));
}

} // namespace corvane
