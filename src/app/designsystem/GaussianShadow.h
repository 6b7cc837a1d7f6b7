#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace corvane {

// The soft shadow of a continuous rounded rectangle, shared by every view that draws one (glass cards,
// buttons, the segmented track's plate, the loading pill).
//
// The blurred, coloured image is made once per complete key (shape size, corner radius, blur, offset,
// colour, device pixel ratio and cut) and kept in a process-wide cache; painting a cached shadow is one
// image draw. Large shapes can be drawn in pieces of a small shadow instead (paintOnPixelGrid). A `blur` is
// the radius of the look (a Gaussian of standard deviation blur / 2). Threads: GUI thread only (the cache is
// not locked).
struct ShadowSpec {
    qreal cornerRadius = 0;
    qreal blur = 0;
    QPointF offset;
    QColor color;
    // Erase the shadow inside the (unshifted) shape, so nothing dark shows through a translucent card.
    bool outsideOnly = false;

    bool operator==(const ShadowSpec&) const = default;
};

namespace GaussianShadow {

// How far beyond the shape the shadow can reach on each side.
QMarginsF extent(qreal blur, QPointF offset);

// The shadow image for a shape of `shapeSize` (device-independent pixels), with its device pixel ratio
// set; it is drawn with its top-left corner at shape.topLeft() + imageOrigin(spec).
QImage image(QSizeF shapeSize, const ShadowSpec& spec, qreal devicePixelRatio);
QPointF imageOrigin(const ShadowSpec& spec);

// Draws the shadow of `shape` with the painter's device pixel ratio.
void paint(QPainter& painter, const QRectF& shape, const ShadowSpec& spec);

// Draws the pixels of image(shapeSize, spec, devicePixelRatio) with their top-left corner on the device
// pixel `imageTopLeft`, for a painter whose transform is a move by whole device pixels (the caller has
// undone the pixel ratio). A shape with room between its corners is drawn in nine pieces: the corners and
// edges of the shadow of a small shape with the same corners, radius, blur, offset, colour and sub-pixel
// phase of its right and bottom edges, the edges repeated along the shape's sides, the middle one colour
// (nothing when the shadow is cut outside the shape). Away from the corners and beyond the blur's reach, a
// straight edge's shadow is the same in every column, so the pieces are the image's own pixels, while
// neither the work nor the cache grows with the shape. A smaller shape draws the whole image.
void paintOnPixelGrid(QPainter& painter, QPoint imageTopLeft, QSizeF shapeSize, const ShadowSpec& spec,
                      qreal devicePixelRatio);

// Cached images right now; tests check that repeated paints reuse them.
int cachedCount();
void clearCache();

} // namespace GaussianShadow

} // namespace corvane
