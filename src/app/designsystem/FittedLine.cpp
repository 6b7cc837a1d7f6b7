/*
 * Draws one line of text in a font sized to the widget's current width. The scale is worked out
 * afresh at each paint, so a resize leaves nothing stale. Both size hints measure the full-size
 * font, so they don't depend on the width the layout then grants.
 */
#include "designsystem/FittedLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace corvane {

FittedLine::FittedLine(const QString& text, const QFont& font, RGBA CorvanePalette::*colour,
                       qreal minimumScale, QWidget* parent)
    : ThemedWidget(parent), m_text(text), m_font(font), m_colour(colour), m_minimumScale(minimumScale) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// With natural 200 and minimum 0.8, 180 available gives 0.9, while 150 gives 0.75, raised to 0.8.
// An empty line has width 0 and returns before the division.
qreal FittedLine::scale(qreal natural, qreal available, qreal minimumScale) {
    if (natural <= 0 || available >= natural)
        return 1;
    return std::max(minimumScale, available / natural);
}

qreal FittedLine::naturalWidth() const {
    return QFontMetricsF(m_font).horizontalAdvance(m_text);
}

qreal FittedLine::currentScale() const {
    return scale(naturalWidth(), width(), m_minimumScale);
}

QFont FittedLine::drawnFont() const {
    QFont font = m_font;
    // The font must be sized in points: pointSizeF() is -1 for one set in pixels.
    font.setPointSizeF(m_font.pointSizeF() * currentScale());
    return font;
}

QSize FittedLine::sizeHint() const {
    return {int(std::ceil(naturalWidth())), int(std::ceil(QFontMetricsF(m_font).height()))};
}

QSize FittedLine::minimumSizeHint() const {
    return {int(std::ceil(naturalWidth() * m_minimumScale)), sizeHint().height()};
}

void FittedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = drawnFont();
    painter.setFont(font);
    painter.setPen(toQColor(environment().palette.*m_colour));
    // Measured with the shrunken font, so text is cut only if it still overflows.
    const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace corvane
