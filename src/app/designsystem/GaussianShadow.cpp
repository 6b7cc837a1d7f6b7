#include "designsystem/GaussianShadow.h"

#include "design/ContinuousCorners.h"
#include "design/GaussianBlur.h"
#include "designsystem/DevicePixelRatio.h"

#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane::GaussianShadow {

namespace {

// Room beyond the shape that holds the whole Gaussian (three standard deviations).
qreal padding(qreal blur) {
    return std::ceil(1.5 * std::max<qreal>(blur, 0)) + 1;
}

QSize pixelSize(QSizeF shapeSize, qreal pad, qreal dpr) {
    return {int(std::ceil((shapeSize.width() + 2 * pad) * dpr)),
            int(std::ceil((shapeSize.height() + 2 * pad) * dpr))};
}

QCache<QByteArray, QImage>& cache() {
    // Cost in kilobytes: about 64 MB of shadows before the least recently used goes.
    static QCache<QByteArray, QImage> images(64 * 1024);
    return images;
}

// `kind` tells whole images ('w', by shape size) from the small shadows pieces are cut from ('p', by the
// sub-pixel phase of the shape's far edges, in `size`).
QByteArray keyOf(char kind, QSizeF size, const ShadowSpec& spec, qreal dpr) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << qint8(kind) << size.width() << size.height() << spec.cornerRadius << spec.blur << spec.offset.x()
        << spec.offset.y() << quint64(spec.color.rgba64()) << spec.outsideOnly << dpr;
    return key;
}

template <typename Make> QImage cached(const QByteArray& key, Make make) {
    if (QImage* hit = cache().object(key))
        return *hit;
    QImage made = make();
    const qsizetype kb = std::max<qsizetype>(1, made.sizeInBytes() / 1024);
    cache().insert(key, new QImage(made), kb);
    return made;
}

// The shadow of a shape of `shapeSize` placed `padding` in from the top-left corner of an image of
// `pixels`: the blurred shape, coloured, with the shape itself cut out when asked.
QImage render(QSizeF shapeSize, const ShadowSpec& spec, qreal dpr, QSize pixels) {
    const qreal pad = padding(spec.blur);
    const QRectF shape(QPointF(pad, pad), shapeSize);

    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(continuousRoundedRect(shape, spec.cornerRadius), Qt::black);
    }
    gaussianBlur(mask, spec.blur / 2 * dpr);

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(spec.color);
    QPainter p(&shadow);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    if (spec.outsideOnly) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(continuousRoundedRect(shape.translated(-spec.offset), spec.cornerRadius), Qt::black);
    }
    p.end();
    shadow.setDevicePixelRatio(dpr);
    return shadow;
}

// Sub-pixel phases told apart: finer than the rasterizer's own steps.
constexpr int phaseSteps = 1024;
// Alike columns (rows) the small shadow keeps between its corners: the edges are covered with copies of
// this run, which the painter makes faster than a stretch of one column.
constexpr int straightRun = 128;

// How the whole image of a large shape is cut into pieces of a small shadow, in device pixels.
struct PieceLayout {
    QSize whole;       // the whole image
    QMargins corners;  // the corner pieces: widths left and right, heights top and bottom
    QSize small;       // the small shadow's image
    QSizeF smallShape; // its shape, in points
    QSizeF farPhase;   // its key: the space after the shape's right and bottom edges, in phase steps
};

std::optional<PieceLayout> pieceLayout(QSizeF shapeSize, const ShadowSpec& spec, qreal dpr) {
    const qreal pad = padding(spec.blur);
    const QSize whole = pixelSize(shapeSize, pad, dpr);
    const qreal lead = pad * dpr; // the space before the shape's left and top edges
    const int trailX = qRound((whole.width() - (pad + shapeSize.width()) * dpr) * phaseSteps);
    const int trailY = qRound((whole.height() - (pad + shapeSize.height()) * dpr) * phaseSteps);
    const qreal corner = continuousCornerReach * std::max<qreal>(spec.cornerRadius, 0);
    const int reach = gaussianBlurReach(spec.blur / 2 * dpr);
    // A corner piece runs past the corner's curve (of the shape and of its cut, which the offset moves),
    // a pixel of antialiasing and the blur's reach: beyond it, every column (row) of the edge is alike.
    auto piece = [&](qreal space, qreal shift) {
        return int(std::ceil(space + (corner + std::abs(shift)) * dpr)) + reach + 2;
    };
    const QMargins corners(piece(lead, spec.offset.x()), piece(lead, spec.offset.y()),
                           piece(qreal(trailX) / phaseSteps, spec.offset.x()),
                           piece(qreal(trailY) / phaseSteps, spec.offset.y()));
    const QSize small(corners.left() + straightRun + corners.right(),
                      corners.top() + straightRun + corners.bottom());
    if (whole.width() < small.width() || whole.height() < small.height())
        return std::nullopt;
    const QSizeF smallShape((small.width() - qreal(trailX) / phaseSteps) / dpr - pad,
                            (small.height() - qreal(trailY) / phaseSteps) / dpr - pad);
    return PieceLayout{whole, corners, small, smallShape, QSizeF(trailX, trailY)};
}

// Along a line of `count` pixels from `from` by `step`: nothing before `first`, and only `middle` (the
// colour of the shape's middle) from `end` on.
struct LineRun {
    int first;
    int end;
};
LineRun lineRun(const QImage& image, QPoint from, QPoint step, int count, QRgb middle) {
    LineRun run{count, 0};
    for (int i = 0; i < count; ++i) {
        const QPoint at = from + step * i;
        const QRgb pixel = reinterpret_cast<const QRgb*>(image.constScanLine(at.y()))[at.x()];
        if (pixel != 0)
            run.first = std::min(run.first, i);
        if (pixel != middle)
            run.end = i + 1;
    }
    run.end = std::max(run.end, run.first);
    return run;
}

// Image pixels to device pixels, one to one.
void copy(QPainter& painter, QPoint to, const QImage& image, const QRect& source) {
    if (!source.isEmpty())
        painter.drawImage(QRectF(to, source.size()), image, QRectF(source));
}

// Covers `target` with copies of `source`, whose columns and rows are alike along the way it repeats.
void tile(QPainter& painter, const QRect& target, const QImage& image, const QRect& source) {
    if (source.isEmpty())
        return;
    for (int y = 0; y < target.height(); y += source.height())
        for (int x = 0; x < target.width(); x += source.width())
            copy(painter, target.topLeft() + QPoint(x, y), image,
                 QRect(source.topLeft(), QSize(std::min(source.width(), target.width() - x),
                                               std::min(source.height(), target.height() - y))));
}

// Rows of a corner piece taken together: the columns from the piece's outer side up to `outer` hold the
// falloff or the curve and are copied; the rest of the band is the middle's one colour.
struct CornerBand {
    int top = 0;
    int height = 0;
    int outer = 0;
};

// Bands of the corner `source` of `image`, whose outer side is its left or its right, chosen so that few
// pixels are copied in few draws (a draw counts as a couple of thousand pixels).
QList<CornerBand> cornerBands(const QImage& image, const QRect& source, bool outerLeft, QRgb middle) {
    const int width = source.width(), height = source.height();
    // Per row: the columns from the outer side up to the middle.
    std::vector<int> reach(std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const QRgb* line =
            reinterpret_cast<const QRgb*>(image.constScanLine(source.top() + y)) + source.left();
        int& r = reach[std::size_t(y)];
        if (outerLeft) {
            for (int x = width; x > 0 && !r; --x)
                r = line[x - 1] != middle ? x : 0;
        } else {
            for (int x = 0; x < width && !r; ++x)
                r = line[x] != middle ? width - x : 0;
        }
    }
    constexpr qint64 drawCost = 2048;
    std::vector<qint64> best(std::size_t(height) + 1, std::numeric_limits<qint64>::max());
    std::vector<int> start(std::size_t(height) + 1, 0);
    best[0] = 0;
    for (int end = 1; end <= height; ++end) {
        int widest = 0;
        for (int from = end - 1; from >= 0; --from) {
            widest = std::max(widest, reach[std::size_t(from)]);
            const qint64 cost =
                best[std::size_t(from)] + drawCost * (widest < width ? 2 : 1) + qint64(end - from) * widest;
            if (cost < best[std::size_t(end)]) {
                best[std::size_t(end)] = cost;
                start[std::size_t(end)] = from;
            }
        }
    }
    QList<CornerBand> bands;
    for (int end = height; end > 0; end = start[std::size_t(end)]) {
        const int from = start[std::size_t(end)];
        const int outer = *std::max_element(reach.begin() + from, reach.begin() + end);
        bands.prepend({from, end - from, outer});
    }
    return bands;
}

// The bands of the four corners (top left, top right, bottom left, bottom right) of a small shadow, kept
// per image while it lives in the cache.
const std::array<QList<CornerBand>, 4>& cornerBands(const QImage& small, const QMargins& c, QRgb middle) {
    using Key = std::tuple<qint64, int, int, int, int>;
    static std::map<Key, std::array<QList<CornerBand>, 4>> known;
    const Key key{small.cacheKey(), c.left(), c.top(), c.right(), c.bottom()};
    if (const auto hit = known.find(key); hit != known.end())
        return hit->second;
    if (known.size() >= 32) // a few looks are on screen at once
        known.clear();
    const QSize s = small.size();
    return known[key] = {
               cornerBands(small, QRect(0, 0, c.left(), c.top()), true, middle),
               cornerBands(small, QRect(s.width() - c.right(), 0, c.right(), c.top()), false, middle),
               cornerBands(small, QRect(0, s.height() - c.bottom(), c.left(), c.bottom()), true, middle),
               cornerBands(small,
                           QRect(s.width() - c.right(), s.height() - c.bottom(), c.right(), c.bottom()),
                           false, middle)};
}

} // namespace

QMarginsF extent(qreal blur, QPointF offset) {
    const qreal reach = 1.5 * std::max<qreal>(blur, 0);
    auto side = [](qreal v) { return std::max<qreal>(0, v); };
    return {side(reach - offset.x()), side(reach - offset.y()), side(reach + offset.x()),
            side(reach + offset.y())};
}

QPointF imageOrigin(const ShadowSpec& spec) {
    const qreal pad = padding(spec.blur);
    return spec.offset - QPointF(pad, pad);
}

QImage image(QSizeF shapeSize, const ShadowSpec& spec, qreal devicePixelRatio) {
    if (shapeSize.isEmpty() || spec.color.alpha() == 0)
        return {};
    return cached(keyOf('w', shapeSize, spec, devicePixelRatio), [&] {
        return render(shapeSize, spec, devicePixelRatio,
                      pixelSize(shapeSize, padding(spec.blur), devicePixelRatio));
    });
}

void paint(QPainter& painter, const QRectF& shape, const ShadowSpec& spec) {
    const QImage shadow = image(shape.size(), spec, devicePixelRatio(painter));
    if (!shadow.isNull())
        painter.drawImage(shape.topLeft() + imageOrigin(spec), shadow);
}

std::optional<ShadowPieces> pieces(QSizeF shapeSize, const ShadowSpec& spec, qreal devicePixelRatio) {
    if (shapeSize.isEmpty() || spec.color.alpha() == 0)
        return std::nullopt;
    const std::optional<PieceLayout> layout = pieceLayout(shapeSize, spec, devicePixelRatio);
    if (!layout)
        return std::nullopt;
    const QByteArray key = keyOf('p', layout->farPhase, spec, devicePixelRatio);
    const QImage small =
        cached(key, [&] { return render(layout->smallShape, spec, devicePixelRatio, layout->small); });
    return ShadowPieces{small, layout->smallShape, layout->whole, layout->corners, straightRun, key};
}

LeftMiddle paintPieces(QPainter& painter, QPoint at, const ShadowPieces& pieces, const QRegion& leave) {
    const QImage& small = pieces.source;
    const QMargins& c = pieces.corners;
    const QSize whole = pieces.whole;
    const QSize s = small.size();
    const int run = pieces.run;
    const int right = whole.width() - c.right(); // where the right pieces start in the whole image
    const int bottom = whole.height() - c.bottom();
    const int middleWidth = right - c.left();
    const int middleHeight = bottom - c.top();
    // The middle lies inside the shape, past the blur's reach: one colour, or nothing where the shadow is
    // cut out of its shape. The edges' inner parts have that colour too: they are filled with the middle.
    const QRgb middle = reinterpret_cast<const QRgb*>(small.constScanLine(c.top()))[c.left()];
    const bool plainMiddle = qAlpha(middle) == 0 || qAlpha(middle) == 255;
    // What is left of the middle colour once the pieces are copied, in the painter's coordinates.
    QList<QRect> inside;

    // The corners: where the middle is plain, only the bands of their falloff and curve are copied.
    const std::array<QRect, 4> sources{
        QRect(0, 0, c.left(), c.top()), QRect(s.width() - c.right(), 0, c.right(), c.top()),
        QRect(0, s.height() - c.bottom(), c.left(), c.bottom()),
        QRect(s.width() - c.right(), s.height() - c.bottom(), c.right(), c.bottom())};
    const std::array<QPoint, 4> places{QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                                       QPoint(right, bottom)};
    const std::array<QList<CornerBand>, 4>* bands = plainMiddle ? &cornerBands(small, c, middle) : nullptr;
    for (std::size_t k = 0; k < 4; ++k) {
        const QRect& source = sources[k];
        const QPoint to = at + places[k];
        if (!bands) {
            copy(painter, to, small, source);
            continue;
        }
        const bool outerLeft = k % 2 == 0;
        for (const CornerBand& band : (*bands)[k]) {
            const int rest = source.width() - band.outer;
            const int copiedX = outerLeft ? 0 : rest;
            copy(painter, to + QPoint(copiedX, band.top), small,
                 QRect(source.left() + copiedX, source.top() + band.top, band.outer, band.height));
            if (rest > 0)
                inside.append(
                    QRect(to + QPoint(outerLeft ? band.outer : 0, band.top), QSize(rest, band.height)));
        }
    }

    // The edges: the small shadow's straight run, repeated, from where it holds anything to where it
    // turns into the middle. Each line is read from the outside in.
    const LineRun top = lineRun(small, {c.left(), 0}, {0, 1}, c.top(), middle);
    const LineRun low = lineRun(small, {c.left(), s.height() - 1}, {0, -1}, c.bottom(), middle);
    const LineRun left = lineRun(small, {0, c.top()}, {1, 0}, c.left(), middle);
    const LineRun far = lineRun(small, {s.width() - 1, c.top()}, {-1, 0}, c.right(), middle);
    tile(painter, QRect(at.x() + c.left(), at.y() + top.first, middleWidth, top.end - top.first), small,
         QRect(c.left(), top.first, run, top.end - top.first));
    tile(painter,
         QRect(at.x() + c.left(), at.y() + whole.height() - low.end, middleWidth, low.end - low.first), small,
         QRect(c.left(), s.height() - low.end, run, low.end - low.first));
    tile(painter, QRect(at.x() + left.first, at.y() + c.top(), left.end - left.first, middleHeight), small,
         QRect(left.first, c.top(), left.end - left.first, run));
    tile(painter,
         QRect(at.x() + whole.width() - far.end, at.y() + c.top(), far.end - far.first, middleHeight), small,
         QRect(s.width() - far.end, c.top(), far.end - far.first, run));
    if (middle == 0)
        return {};
    // The middle and the edges' inner parts, without the corners: a column down and the two sides.
    inside << QRect(QPoint(at.x() + c.left(), at.y() + top.end),
                    QPoint(at.x() + right - 1, at.y() + whole.height() - low.end - 1))
           << QRect(QPoint(at.x() + left.end, at.y() + c.top()),
                    QPoint(at.x() + c.left() - 1, at.y() + bottom - 1))
           << QRect(QPoint(at.x() + right, at.y() + c.top()),
                    QPoint(at.x() + whole.width() - far.end - 1, at.y() + bottom - 1));
    LeftMiddle kept{{}, middle};
    for (const QRect& rect : inside) {
        if (rect.isEmpty())
            continue;
        if (qAlpha(middle) < 255) {
            tile(painter, rect, small, QRect(c.left(), c.top(), run, run));
            continue;
        }
        // Written at once, but for what is left to others.
        const QRegion unpainted = leave.intersected(rect);
        kept.pixels += unpainted;
        for (const QRect& part : QRegion(rect).subtracted(unpainted))
            painter.fillRect(part, QColor::fromRgb(middle));
    }
    return kept;
}

int cachedCount() {
    return int(cache().count());
}

void clearCache() {
    cache().clear();
}

} // namespace corvane::GaussianShadow
