#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QStringView>
#include <vector>

class QPainter;

namespace corvane {

// The interface's small icons, painted by us and looked up by the symbol names the design uses
// ("xmark", "checkmark", "star.fill", "chevron.up.chevron.down", ...). A view names the symbol, its
// point size, weight and colour, exactly as it would set a glyph of the system font; nothing else about
// the drawing leaks out.
//
// Each symbol is drawn on a 24-unit grid (y down, centred on 12, 12) from strokes with round caps and
// joins, whose width follows the weight, and filled shapes. A symbol at point size P occupies a square of
// side 1.2 P centred where it is placed, so a 12-point symbol sits in a 14.4-point square.
// An unknown name paints nothing (has() tells beforehand).
//
// Threads: the outline cache is guarded by a mutex, so any thread may paint.
class SymbolIcon {
public:
    // Every symbol of the table, in alphabetical order.
    static const QStringList& names();
    static bool has(QStringView name);

    // Side of the square a symbol of that point size occupies.
    static double side(double pointSize) { return pointSize * 1.2; }

    // The filled outline on the 24-unit grid (strokes already widened); empty for an unknown name.
    static QPainterPath outline(QStringView name, QFont::Weight weight = QFont::Normal);

    // The symbol's layers, for colouring them one by one: its filled parts (and fine details) as one layer
    // when it has any, then each of its strokes in drawing order, outlined as in outline(). A symbol such as
    // "waveform" is one layer per bar. Empty for an unknown name.
    static QList<QPainterPath> layers(QStringView name, QFont::Weight weight = QFont::Normal);

    // Paints the symbol centred on `centre` at `pointSize`.
    static void paint(QPainter& painter, QStringView name, const QPointF& centre, double pointSize,
                      QFont::Weight weight, const QColor& colour);
    // Paints the symbol fitted into `box` (the largest centred square), as a resizable symbol.
    static void paint(QPainter& painter, QStringView name, const QRectF& box, QFont::Weight weight,
                      const QColor& colour);
    // Paints the layers centred on `centre` at `pointSize`, each at its own opacity (a missing opacity is 1).
    static void paintLayers(QPainter& painter, QStringView name, const QPointF& centre, double pointSize,
                            QFont::Weight weight, const QColor& colour, const std::vector<double>& opacities);
};

} // namespace corvane
