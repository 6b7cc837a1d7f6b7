/*
 * Builds vector icons from a table of small drawing functions and paints them with QPainter. A
 * builder fills a Drawing; build() widens its strokes for the weight and unites everything into
 * one outline, while buildLayers() keeps the strokes apart. outline() and layers() look the
 * builder up, run it on the first request for a name and weight, and keep the result in a cache
 * behind a mutex of their own. The paint functions take these grid paths and map the 24-unit grid
 * onto the target square.
 */
#include "design/SymbolIcon.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace corvane {

namespace {

// A symbol before widening: strokes (drawn with round caps and joins at the weight's width, or at a
// share of it) and fills.
struct Drawing {
    // Every moveTo in here starts a subpath that layers() returns as a layer of its own, so the
    // order in which a builder adds strokes is also the layer order.
    QPainterPath strokes;
    QPainterPath thinStrokes; // details drawn at 0.7 of the width (globe meridians, letters)
    QPainterPath fills;
};

using Builder = std::function<void(Drawing&)>;

void line(QPainterPath& p, QPointF a, QPointF b) {
    p.moveTo(a);
    p.lineTo(b);
}

// Needs at least one point, as the first is read unchecked. When closed, the ends meet in a round
// join instead of two caps.
void polyline(QPainterPath& p, std::initializer_list<QPointF> points, bool closed = false) {
    auto it = points.begin();
    p.moveTo(*it);
    for (++it; it != points.end(); ++it)
        p.lineTo(*it);
    if (closed)
        p.closeSubpath();
}

void dot(QPainterPath& p, QPointF centre, double radius) {
    p.addEllipse(centre, radius, radius);
}

// A five-pointed star around (12, 12.6), first point up.
QPainterPath starPath() {
    QPainterPath p;
    // Ten vertices 36 degrees apart, alternating between tips at radius 10 and notches at 4.3.
    // With y pointing down, -90 degrees is straight up, so vertex 0 is the top tip and vertex 1,
    // at -54 degrees, the notch to its right.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 10.0 : 4.3;
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point(12 + r * std::cos(a), 12.8 + r * std::sin(a));
        if (i == 0)
            p.moveTo(point);
        else
            p.lineTo(point);
    }
    p.closeSubpath();
    return p;
}

// A speech bubble with its tail at the lower left.
QPainterPath bubblePath() {
    QPainterPath p;
    p.moveTo(7, 3.5);
    p.lineTo(17, 3.5);
    p.quadTo(21, 3.5, 21, 7.5);
    p.lineTo(21, 13);
    p.quadTo(21, 17, 17, 17);
    p.lineTo(11, 17);
    p.lineTo(6.5, 20.8);
    p.lineTo(7, 17);
    p.quadTo(3, 17, 3, 13);
    p.lineTo(3, 7.5);
    p.quadTo(3, 3.5, 7, 3.5);
    p.closeSubpath();
    return p;
}

// Four steps per tooth, so 8 teeth give 32 points 11.25 degrees apart. The half-step shift puts
// the first tooth's outer points at 5.625 and 16.875 degrees; the next two, at 28.125 and 39.375,
// lie on the inner radius.
QPainterPath gearPath(double outer, double inner, int teeth) {
    QPainterPath p;
    const int steps = teeth * 4;
    for (int i = 0; i < steps; ++i) {
        // Each tooth: two points on the outer radius, two on the inner.
        const double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const double a = (i + 0.5) * 2 * std::numbers::pi / steps;
        const QPointF point(12 + r * std::cos(a), 12 + r * std::sin(a));
        if (i == 0)
            p.moveTo(point);
        else
            p.lineTo(point);
    }
    p.closeSubpath();
    return p;
}

QPainterPath lockShackle() {
    QPainterPath p;
    p.moveTo(8, 10.5);
    p.lineTo(8, 8);
    // Qt measures angles counter-clockwise from three o'clock, so 180 with a sweep of -180 runs
    // from (8, 8) clockwise over the top to (16, 8), where the right leg continues.
    p.arcTo(QRectF(8, 4, 8, 8), 180, -180);
    p.lineTo(16, 10.5);
    return p;
}

// The keys must stay inside the keyboard body and apart from each other, because under the
// odd-even rule an overlap would be filled again. The last column spans 17.4 to 19.2, within the
// body's right edge at 22.
QPainterPath keyboardKeys() {
    QPainterPath p;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            p.addRect(QRectF(4.6 + col * 3.2, 8.4 + row * 3.2, 1.8, 1.8));
    p.addRect(QRectF(8, 15, 8, 1.8));
    return p;
}

// A four-pointed sparkle with concave sides.
QPainterPath sparkle(QPointF c, double r) {
    QPainterPath p;
    // The control points sit close to the centre, 1.53 away on each axis for r = 8.5; a smaller
    // share pinches the arms thinner.
    const double k = r * 0.18;
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    p.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    p.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    p.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    p.closeSubpath();
    return p;
}

// Maps each symbol name to its builder. The map is built once, on first use, and is constant from
// then on, so it is read without a lock. Being a std::map, it also gives names() its sorted order.
const std::map<QString, Builder>& table() {
    static const std::map<QString, Builder> symbols{
        {QStringLiteral("accessibility"),
         [](Drawing& d) {
             d.strokes.addEllipse(QPointF(12, 12), 9.5, 9.5);
             dot(d.fills, {12, 7}, 1.7);
             line(d.strokes, {7.5, 10}, {16.5, 10});
             line(d.strokes, {12, 10}, {12, 14});
             polyline(d.strokes, {{9.2, 18.5}, {12, 14}, {14.8, 18.5}});
         }},
        {QStringLiteral("arrow.down.to.line"),
         [](Drawing& d) {
             line(d.strokes, {12, 3.5}, {12, 15.5});
             polyline(d.strokes, {{6.5, 10}, {12, 15.5}, {17.5, 10}});
             line(d.strokes, {5, 20.5}, {19, 20.5});
         }},
        {QStringLiteral("arrow.left.arrow.right"),
         [](Drawing& d) {
             line(d.strokes, {4, 8}, {20, 8});
             polyline(d.strokes, {{16, 4}, {20, 8}, {16, 12}});
             line(d.strokes, {20, 16}, {4, 16});
             polyline(d.strokes, {{8, 12}, {4, 16}, {8, 20}});
         }},
        {QStringLiteral("bolt.fill"),
         [](Drawing& d) {
             polyline(d.fills, {{14, 2}, {5, 13.5}, {11.2, 13.5}, {9.8, 22}, {19, 10.2}, {12.8, 10.2}}, true);
             // Stroking the fill's own edge rounds its corners and lets the shape grow with the
             // weight: at regular the thin width is 1.12, so 0.56 units on each side. The fill has
             // to be drawn first, as it is copied here.
             d.thinStrokes.addPath(d.fills);
         }},
        {QStringLiteral("bookmark"),
         [](Drawing& d) {
             polyline(d.strokes, {{6.5, 3.5}, {17.5, 3.5}, {17.5, 20.5}, {12, 16}, {6.5, 20.5}}, true);
         }},
        {QStringLiteral("calendar"),
         [](Drawing& d) {
             d.strokes.addRoundedRect(QRectF(3.5, 5.5, 17, 15), 2.5, 2.5);
             d.fills.addRect(QRectF(3.5, 5.5, 17, 4));
             line(d.strokes, {8, 3}, {8, 6.5});
             line(d.strokes, {16, 3}, {16, 6.5});
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 3; ++col)
                     dot(d.fills, {8 + col * 4.0, 13 + row * 3.8}, 1.1);
         }},
        {QStringLiteral("character.bubble"),
         [](Drawing& d) {
             d.strokes.addPath(bubblePath());
             polyline(d.thinStrokes, {{8.8, 14}, {12, 6.5}, {15.2, 14}});
             line(d.thinStrokes, {10, 11.3}, {14, 11.3});
         }},
        {QStringLiteral("chart.bar"),
         [](Drawing& d) {
             d.strokes.addRoundedRect(QRectF(4, 13.5, 3.8, 7), 1, 1);
             d.strokes.addRoundedRect(QRectF(10.1, 8.5, 3.8, 12), 1, 1);
             d.strokes.addRoundedRect(QRectF(16.2, 3.5, 3.8, 17), 1, 1);
         }},
        {QStringLiteral("checkmark"),
         [](Drawing& d) {
             polyline(d.strokes, {{4.5, 12.5}, {9.5, 17.5}, {19.5, 6}});
         }},
        {QStringLiteral("chevron.down"),
         [](Drawing& d) {
             polyline(d.strokes, {{5, 9}, {12, 16}, {19, 9}});
         }},
        {QStringLiteral("chevron.left"),
         [](Drawing& d) {
             polyline(d.strokes, {{15, 5}, {8, 12}, {15, 19}});
         }},
        {QStringLiteral("chevron.right"),
         [](Drawing& d) {
             polyline(d.strokes, {{9, 5}, {16, 12}, {9, 19}});
         }},
        {QStringLiteral("chevron.up"),
         [](Drawing& d) {
             polyline(d.strokes, {{5, 15}, {12, 8}, {19, 15}});
         }},
        {QStringLiteral("chevron.up.chevron.down"),
         [](Drawing& d) {
             polyline(d.strokes, {{7.5, 9.5}, {12, 5}, {16.5, 9.5}});
             polyline(d.strokes, {{7.5, 14.5}, {12, 19}, {16.5, 14.5}});
         }},
        {QStringLiteral("exclamationmark.bubble"),
         [](Drawing& d) {
             d.strokes.addPath(bubblePath());
             line(d.strokes, {12, 6.8}, {12, 10.8});
             dot(d.fills, {12, 14}, 1.3);
         }},
        {QStringLiteral("exclamationmark.triangle"),
         [](Drawing& d) {
             polyline(d.strokes, {{12, 3.5}, {21.5, 20}, {2.5, 20}}, true);
             line(d.strokes, {12, 9.5}, {12, 13.5});
             dot(d.fills, {12, 16.8}, 1.3);
         }},
        {QStringLiteral("flame.fill"),
         [](Drawing& d) {
             QPainterPath p;
             p.moveTo(12, 22);
             p.cubicTo(7.6, 22, 4.6, 19, 4.6, 14.8);
             p.cubicTo(4.6, 10.6, 8, 8.6, 9, 4.2);
             p.cubicTo(11.6, 6, 12.8, 8.4, 12.5, 11);
             p.cubicTo(14, 10, 14.8, 8.2, 14.7, 6.2);
             p.cubicTo(17.8, 8.6, 19.4, 11.8, 19.4, 15);
             p.cubicTo(19.4, 19.2, 16.4, 22, 12, 22);
             p.closeSubpath();
             d.fills.addPath(p);
         }},
        {QStringLiteral("gearshape"),
         [](Drawing& d) {
             d.strokes.addPath(gearPath(9.8, 7.6, 8));
             d.strokes.addEllipse(QPointF(12, 12), 3, 3);
         }},
        {QStringLiteral("gearshape.fill"),
         [](Drawing& d) {
             d.fills.addPath(gearPath(10.2, 7.8, 8));
             d.fills.addEllipse(QPointF(12, 12), 3.2, 3.2); // a hole: the fill is odd-even
         }},
        {QStringLiteral("globe"),
         [](Drawing& d) {
             d.strokes.addEllipse(QPointF(12, 12), 9.5, 9.5);
             d.thinStrokes.addEllipse(QPointF(12, 12), 4.2, 9.5);
             line(d.thinStrokes, {2.5, 12}, {21.5, 12});
             // The two parallels stop at x 4.4 and 19.6. At that height the circle's centre line
             // is at about 3.8 and 20.2, so their ends tuck under its stroke without sticking out.
             line(d.thinStrokes, {4.4, 7.2}, {19.6, 7.2});
             line(d.thinStrokes, {4.4, 16.8}, {19.6, 16.8});
         }},
        {QStringLiteral("keyboard.fill"),
         [](Drawing& d) {
             d.fills.addRoundedRect(QRectF(2, 5.5, 20, 13), 2.6, 2.6);
             d.fills.addPath(keyboardKeys()); // holes
         }},
        {QStringLiteral("lightbulb"),
         [](Drawing& d) {
             const QRectF bulb(5.5, 2.5, 13, 13);
             QPainterPath p;
             // Starts at the lower left, about (7.4, 13.6), and sweeps 270 degrees clockwise over
             // the top to (16.6, 13.6). Without arcMoveTo, arcTo on an empty path would first draw
             // a line from the origin.
             p.arcMoveTo(bulb, 225);
             p.arcTo(bulb, 225, -270);
             p.lineTo(14.6, 17);
             p.lineTo(9.4, 17);
             p.closeSubpath();
             d.strokes.addPath(p);
             line(d.strokes, {9.6, 19.6}, {14.4, 19.6});
             line(d.strokes, {10.6, 22}, {13.4, 22});
         }},
        {QStringLiteral("lock"),
         [](Drawing& d) {
             d.strokes.addRoundedRect(QRectF(5, 10.5, 14, 10.5), 2.2, 2.2);
             d.strokes.addPath(lockShackle());
         }},
        {QStringLiteral("lock.fill"),
         [](Drawing& d) {
             d.fills.addRoundedRect(QRectF(4.5, 10, 15, 11.5), 2.4, 2.4);
             d.strokes.addPath(lockShackle());
         }},
        {QStringLiteral("magnifyingglass"),
         [](Drawing& d) {
             d.strokes.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
             line(d.strokes, {15.3, 15.3}, {20.5, 20.5});
         }},
        {QStringLiteral("minus"),
         [](Drawing& d) {
             line(d.strokes, {4.5, 12}, {19.5, 12});
         }},
        {QStringLiteral("pencil"),
         [](Drawing& d) {
             // Drawn along x from the tip, then laid on the diagonal.
             QPainterPath p;
             polyline(p, {{0, 0}, {4, -2.6}, {17, -2.6}, {18.8, -0.8}, {18.8, 0.8}, {17, 2.6}, {4, 2.6}},
                      true);
             line(p, {4, -2.6}, {4, 2.6});
             line(p, {15, -2.6}, {15, 2.6});
             QTransform t;
             // QTransform applies the last call first: points turn by -45 degrees about the tip
             // and are then moved. The tip (0, 0) lands at (4, 20) and the middle of the far end,
             // (18.8, 0), near (17.3, 6.7). In the other order the offset would be rotated too.
             t.translate(4, 20);
             t.rotate(-45);
             d.strokes.addPath(t.map(p));
         }},
        {QStringLiteral("plus"),
         [](Drawing& d) {
             line(d.strokes, {12, 4.5}, {12, 19.5});
             line(d.strokes, {4.5, 12}, {19.5, 12});
         }},
        {QStringLiteral("rectangle.stack"),
         [](Drawing& d) {
             d.strokes.addRoundedRect(QRectF(3.5, 9.5, 17, 11.5), 2.4, 2.4);
             line(d.strokes, {5.5, 6.3}, {18.5, 6.3});
             line(d.strokes, {7.5, 3.2}, {16.5, 3.2});
         }},
        {QStringLiteral("sparkles"),
         [](Drawing& d) {
             d.fills.addPath(sparkle({10, 13.5}, 8.5));
             d.fills.addPath(sparkle({18.5, 5}, 3.5));
             d.fills.addPath(sparkle({19, 18.5}, 2.5));
         }},
        {QStringLiteral("speaker.wave.2"),
         [](Drawing& d) {
             polyline(d.fills, {{2.5, 9}, {6.5, 9}, {11.5, 4.5}, {11.5, 19.5}, {6.5, 15}, {2.5, 15}}, true);
             d.thinStrokes.addPath(d.fills);
             QPainterPath waves;
             // Both arcs run from 50 degrees above the horizontal to 50 below, bulging right. Each
             // arcMoveTo opens a new subpath; without the second one a line would join the waves
             // and they would form a single layer.
             waves.arcMoveTo(QRectF(10, 8, 8, 8), 50);
             waves.arcTo(QRectF(10, 8, 8, 8), 50, -100);
             waves.arcMoveTo(QRectF(8, 4, 16, 16), 50);
             waves.arcTo(QRectF(8, 4, 16, 16), 50, -100);
             d.strokes.addPath(waves);
         }},
        {QStringLiteral("star"), [](Drawing& d) { d.strokes.addPath(starPath()); }},
        {QStringLiteral("star.fill"),
         [](Drawing& d) {
             d.fills.addPath(starPath());
             d.thinStrokes.addPath(starPath());
         }},
        {QStringLiteral("text.quote"),
         [](Drawing& d) {
             line(d.strokes, {4.5, 5}, {4.5, 19});
             line(d.strokes, {9, 6}, {19.5, 6});
             line(d.strokes, {9, 10}, {19.5, 10});
             line(d.strokes, {9, 14}, {19.5, 14});
             line(d.strokes, {9, 18}, {15.5, 18});
         }},
        {QStringLiteral("translate"),
         [](Drawing& d) {
             d.strokes.addRoundedRect(QRectF(2.5, 2.5, 12, 12), 2.5, 2.5);
             polyline(d.thinStrokes, {{5.6, 11.6}, {8.5, 5}, {11.4, 11.6}});
             line(d.thinStrokes, {6.7, 9.3}, {10.3, 9.3});
             d.fills.addRoundedRect(QRectF(9.5, 9.5, 12, 12), 2.5, 2.5);
             // The second script's character, knocked out of the filled card.
             QPainterPath glyph;
             line(glyph, {12.5, 12.8}, {18.5, 12.8});
             line(glyph, {15.5, 11.6}, {15.5, 12.8});
             line(glyph, {13.2, 14.4}, {17.8, 19.4});
             line(glyph, {17.8, 14.4}, {13.2, 19.4});
             QPainterPathStroker s;
             // A fixed width: unlike the letter on the other card, this cut does not follow the
             // weight.
             s.setWidth(1.3);
             s.setCapStyle(Qt::RoundCap);
             // Subtracted rather than added as an odd-even hole, because the glyph's strokes cross
             // and the crossings would be filled again. The card must already be in the fills.
             d.fills = d.fills.subtracted(s.createStroke(glyph));
         }},
        {QStringLiteral("waveform"),
         [](Drawing& d) {
             // Bar heights, centred on y = 12 and placed three units apart; the tallest, 19, runs
             // from 2.5 to 21.5. Each bar is its own subpath and so its own layer.
             const double heights[] = {4, 9, 15, 19, 12, 7, 3.5};
             for (int i = 0; i < 7; ++i)
                 line(d.strokes, {3 + i * 3.0, 12 - heights[i] / 2}, {3 + i * 3.0, 12 + heights[i] / 2});
         }},
        {QStringLiteral("xmark"),
         [](Drawing& d) {
             line(d.strokes, {6, 6}, {18, 18});
             line(d.strokes, {18, 6}, {6, 18});
         }},
    };
    return symbols;
}

// Stroke width on the grid: regular 1.6, semibold 2.1, bold 2.35, heavy 2.6.
double strokeWidth(QFont::Weight weight) {
    // Each 100 units of weight add 0.25: bold is 700, so 1.6 + 3 * 0.25 = 2.35. Weights below
    // normal come out thinner, such as 1.35 for 300.
    return 1.6 + (double(weight) - QFont::Normal) / 100.0 * 0.25;
}

// Returns the area a round pen of that width covers along the path, as a shape to fill. The line
// of "minus", from 4.5 to 19.5, covers 3.7 to 20.3 at width 1.6, since each cap adds half the
// width.
QPainterPath widen(const QPainterPath& path, double width) {
    if (path.isEmpty())
        return {};
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath build(const Builder& builder, QFont::Weight weight) {
    Drawing d;
    d.fills.setFillRule(Qt::OddEvenFill);
    builder(d);
    const double width = strokeWidth(weight);
    // One outline, so a translucent colour covers every point once.
    QPainterPath out = d.fills.simplified();
    // Holes are resolved within the fills before any stroke joins, so a stroke that crosses a fill
    // adds to it instead of cutting it out.
    out = out.united(widen(d.strokes, width));
    out = out.united(widen(d.thinStrokes, width * 0.7));
    return out.simplified();
}

// Each subpath of `path` as a path of its own, in order.
QList<QPainterPath> subpaths(const QPainterPath& path) {
    QList<QPainterPath> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A painter path begins with a moveTo, so `out` has an entry before a line or curve needs
        // back().
        if (e.isMoveTo()) {
            out.append(QPainterPath(QPointF(e)));
        } else if (e.isLineTo()) {
            out.back().lineTo(QPointF(e));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // A cubic takes three elements: the first control point here, then the second and the
            // end point, which the step of 2 skips. Arcs and quadratic curves are stored as cubics
            // too.
            out.back().cubicTo(QPointF(e), QPointF(path.elementAt(i + 1)), QPointF(path.elementAt(i + 2)));
            i += 2;
        }
    }
    return out;
}

QList<QPainterPath> buildLayers(const Builder& builder, QFont::Weight weight) {
    Drawing d;
    d.fills.setFillRule(Qt::OddEvenFill);
    builder(d);
    const double width = strokeWidth(weight);
    QList<QPainterPath> out;
    // The base layer comes first whatever order the builder used, so "exclamationmark.triangle"
    // yields its dot, then the triangle, then the bar. An empty base is left out, and a symbol of
    // strokes alone starts with its first stroke at index 0.
    const QPainterPath base = d.fills.simplified().united(widen(d.thinStrokes, width * 0.7)).simplified();
    if (!base.isEmpty())
        out.append(base);
    for (const QPainterPath& stroke : subpaths(d.strokes))
        out.append(widen(stroke, width).simplified());
    return out;
}

} // namespace

const QStringList& SymbolIcon::names() {
    static const QStringList list = [] {
        QStringList out;
        for (const auto& [name, builder] : table())
            out.append(name);
        return out;
    }();
    return list;
}

bool SymbolIcon::has(QStringView name) {
    return table().contains(name.toString());
}

QPainterPath SymbolIcon::outline(QStringView name, QFont::Weight weight) {
    static QMutex mutex;
    static QHash<QString, QPainterPath> cache;
    // The weight is part of the key because it changes the geometry, as in "star.fill/700". Size
    // and colour are not, since they are applied while painting.
    const QString key = name.toString() + QLatin1Char('/') + QString::number(int(weight));
    // Held during the build as well, so two threads asking for the same new symbol build it once
    // and the second finds it in the cache.
    QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const auto entry = table().find(name.toString());
    QPainterPath path = entry == table().end() ? QPainterPath() : build(entry->second, weight);
    // An unknown name is stored too, as an empty path.
    cache.insert(key, path);
    return path;
}

QList<QPainterPath> SymbolIcon::layers(QStringView name, QFont::Weight weight) {
    // This cache is separate from the one in outline(), so a symbol used both ways is built once
    // for each, and the two functions do not wait for each other.
    static QMutex mutex;
    static QHash<QString, QList<QPainterPath>> cache;
    const QString key = name.toString() + QLatin1Char('/') + QString::number(int(weight));
    QMutexLocker lock(&mutex);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const auto entry = table().find(name.toString());
    QList<QPainterPath> out =
        entry == table().end() ? QList<QPainterPath>() : buildLayers(entry->second, weight);
    cache.insert(key, out);
    return out;
}

void SymbolIcon::paintLayers(QPainter& painter, QStringView name, const QPointF& centre, double pointSize,
                             QFont::Weight weight, const QColor& colour,
                             const std::vector<double>& opacities) {
    const QList<QPainterPath> paths = layers(name, weight);
    const double s = side(pointSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating before scaling keeps the offset in the painter's units. For 12 points at (50,
    // 50), s is 14.4, the origin moves to (42.8, 42.8) and the scale is 0.6, so grid point (12,
    // 12) lands on (50, 50).
    painter.translate(centre.x() - s / 2, centre.y() - s / 2);
    painter.scale(s / 24, s / 24);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QColor ink = colour;
        // The opacity multiplies the colour's own alpha: 0.8 at opacity 0.5 gives 0.4. Values
        // outside 0 to 1 are clamped, and opacities beyond the last layer are ignored.
        if (std::size_t(i) < opacities.size())
            ink.setAlphaF(float(colour.alphaF() * std::clamp(opacities[std::size_t(i)], 0.0, 1.0)));
        painter.fillPath(paths[i], ink);
    }
    painter.restore();
}

void SymbolIcon::paint(QPainter& painter, QStringView name, const QPointF& centre, double pointSize,
                       QFont::Weight weight, const QColor& colour) {
    const double s = side(pointSize);
    paint(painter, name, QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s), weight, colour);
}

void SymbolIcon::paint(QPainter& painter, QStringView name, const QRectF& box, QFont::Weight weight,
                       const QColor& colour) {
    const QPainterPath path = outline(name, weight);
    if (path.isEmpty())
        return;
    // The shorter side decides the size, and the square is centred along the longer one. A 40 by
    // 24 box at the origin gives s = 24, an offset of (8, 0) and a scale of 1.
    const double s = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - s / 2, box.center().y() - s / 2);
    painter.scale(s / 24, s / 24);
    painter.fillPath(path, colour);
    painter.restore();
}

} // namespace corvane
