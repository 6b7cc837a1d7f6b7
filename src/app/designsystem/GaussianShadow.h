#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <optional>

class QPainter;

namespace corvane {

// The soft shadow of a continuous rounded rectangle, shared by every view that draws one (glass cards,
// buttons, the segmented track's plate, the loading pill).
//
// The blurred, coloured image is made once per complete key (shape size, corner radius, blur, offset,
// colour, device pixel ratio and cut) and kept in a process-wide cache; painting a cached shadow is one
// image draw. Large shapes can be drawn in pieces of a small shadow instead (pieces()). A `blur` is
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

// The image of a large shape's shadow, cut into nine pieces of the shadow of a small shape with the same
// corners, radius, blur, offset, colour, pixel ratio and sub-pixel phase of its right and bottom edges. Away
// from the corners and beyond the blur's reach, a straight edge's shadow is the same in every column (row),
// so the corners drawn as they are and the edges repeated along the shape's sides give the whole image's
// pixels, while neither the work nor the cache grows with the shape. What is drawn over the small shadow
// in the same place (a card's fill) is cut alike.
struct ShadowPieces {
    QImage source;      // the small shape's shadow, or something drawn over it
    QSizeF sourceShape; // the small shape, in points, where the shape lies in the whole image
    QSize whole;        // the whole image, in device pixels
    QMargins corners;   // the corner pieces: widths left and right, heights top and bottom
    int run = 0;        // alike columns (rows) of `source` between its corners
    QByteArray key;     // tells `source` apart from other small shadows, whatever the shape's size
};

// The pieces of image(shapeSize, spec, devicePixelRatio); nothing when the shape has no room between its
// corners (the whole image is then the one to draw) or there is no shadow. The small shadow is cached.
std::optional<ShadowPieces> pieces(QSizeF shapeSize, const ShadowSpec& spec, qreal devicePixelRatio);

// Draws the whole image from its pieces with its top-left corner on the device pixel `imageTopLeft`, for a
// painter whose transform is a move by whole device pixels (the caller has undone the pixel ratio). The
// pixels of `leave` (in the painter's coordinates) that the one opaque colour of the middle would fill are
// left as they are; returns those, and that colour.
struct LeftMiddle {
    QRegion pixels;
    QRgb colour = 0;
};
LeftMiddle paintPieces(QPainter& painter, QPoint imageTopLeft, const ShadowPieces& pieces,
                       const QRegion& leave = {});

// Cached images right now; tests check that repeated paints reuse them.
int cachedCount();
void clearCache();

} // namespace GaussianShadow

} // namespace corvane
