#pragma once

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QStringView>
#include <functional>
#include <optional>

namespace corvane {

// Anti-aliased shapes drawn from images made once. Qt's raster engine hands the spans of an anti-aliased
// fill (several a row along a curve) to its thread pool as soon as there are 96 of them, so even a key cap
// costs thread wake-ups, and rasterizing the outline costs more than the pixels. A shape kept as an image
// is one blend of its pixels on the painting thread.
//
// The image is kept per look (a key the caller makes of what the painting depends on), size, pixel ratio
// and the sub-pixel phase at which the shape's corner falls, so that it is drawn on whole device pixels
// and matches the shape painted in place to a step of rounding. A painter that rotates or scales on its
// own paints the shape in place. The cache is process-wide (GUI thread only).
namespace ShapeImages {

// Paints the shape `painting` makes of a rectangle, for `rect`; with `rows` (from, to in points below
// rect's top, cut on the device rows the painter maps them to), only that band of it.
using Painting = std::function<void(QPainter&, const QRectF&)>;
void paint(QPainter& painter, const QRectF& rect, const QByteArray& look, const Painting& painting,
           std::optional<std::pair<qreal, qreal>> rows = std::nullopt);

// A continuous rounded rectangle filled with `fill` (a colour or a linear gradient; any other brush is
// painted in place) and, with `stroke`, stroked one point wide inside its edge (strokeInside).
void paintRounded(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& fill,
                  std::optional<QColor> stroke = std::nullopt);

// A capsule along the longer side of `rect` (Qt's rounded rectangle of half its shorter side) in one colour.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill);

// A symbol (SymbolIcon::paint) of `pointSize` centred on `centre`, in one colour: rows of a list show the
// same few symbols many times.
void paintSymbol(QPainter& painter, QStringView name, QPointF centre, double pointSize, QFont::Weight weight,
                 const QColor& colour);

int cachedCount();
void clearCache();

} // namespace ShapeImages

} // namespace corvane
