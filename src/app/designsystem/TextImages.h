#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane {

// The short texts of controls (button titles, chips, key caps, section labels) drawn from images made once
// and measured once. A panel builds its controls anew for every result and paints each label in its
// first frame: shaping the same few words again costs more than their pixels. The images live in
// ShapeImages' cache, so a label lands on the same device pixels as one drawn in place. GUI thread only.
namespace TextImages {

// As painter.drawText(rect, flags, text) in the painter's font and pen colour. A pen that is not one
// colour draws in place.
void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);

// QFontMetricsF(font).horizontalAdvance(text), kept.
qreal advance(const QFont& font, const QString& text);

} // namespace TextImages

} // namespace corvane
