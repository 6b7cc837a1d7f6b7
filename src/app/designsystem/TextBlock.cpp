/*
 * Breaks a paragraph into lines once and keeps the QTextLayout, which painting and hit testing
 * then only read. layout() or idealWidth() has to run first: until then draw() paints nothing and
 * positionAt() returns 0. Line positions are relative to the block, and draw() adds the origin.
 */
#include "designsystem/TextBlock.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLine>
#include <cmath>
#include <limits>

namespace corvane {

TextBlock::TextBlock(const QString& text, const QFont& font, qreal lineSpacing,
                     const QList<QTextLayout::FormatRange>& formats)
    : m_text(text), m_font(font), m_lineSpacing(lineSpacing), m_formats(formats) {}

qreal TextBlock::layout(qreal width) {
    if (m_layout && width == m_width)
        return m_height;
    m_width = width;
    m_layout = std::make_unique<QTextLayout>(m_text, m_font);
    m_layout->setFormats(m_formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    m_layout->setTextOption(option);
    // Keeps the shaped text after endLayout(), as draw() asks for glyph runs at each paint.
    m_layout->setCacheEnabled(true);
    m_layout->beginLayout();
    qreal y = 0;
    bool first = true;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        if (!first)
            y += m_lineSpacing;
        line.setPosition({0, y});
        y += line.height();
        first = false;
    }
    m_layout->endLayout();
    // QTextLayout makes one line even for an empty text, whose height must not count.
    m_height = m_text.isEmpty() ? 0 : y;
    return m_height;
}

// Measures at a practically unlimited width, then restores the earlier width, or settles on the
// ideal one if there was none. The maximum is read before the second layout() replaces m_layout.
qreal TextBlock::idealWidth() {
    const qreal keep = m_width;
    layout(std::numeric_limits<qreal>::max() / 4);
    const qreal ideal = m_layout->maximumWidth();
    layout(keep < 0 ? ideal : keep);
    return ideal;
}

void TextBlock::draw(QPainter& painter, QPointF origin, const QList<ColouredRange>& ranges,
                     int selectionStart, int selectionEnd, const QColor& highlight) const {
    if (!m_layout)
        return;
    const int from = std::min(selectionStart, selectionEnd), to = std::max(selectionStart, selectionEnd);
    if (from != to) {
        for (int i = 0; i < m_layout->lineCount(); ++i) {
            const QTextLine line = m_layout->lineAt(i);
            // Clips the selection to the line: 3 to 12 over two lines of 8 characters gives 3 to
            // 8, then 8 to 12.
            const int a = std::max(from, line.textStart());
            const int b = std::min(to, line.textStart() + line.textLength());
            if (a >= b)
                continue;
            // In right-to-left text the later position has the smaller x, hence the min and abs
            // below.
            const qreal x1 = line.cursorToX(a), x2 = line.cursorToX(b);
            painter.fillRect(QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                                    line.height()),
                             highlight);
        }
    }
    painter.save();
    for (const ColouredRange& range : ranges) {
        // glyphRuns() takes a negative length as the whole text, so such a range must not reach
        // it.
        if (range.length <= 0 || range.colour.alpha() == 0)
            continue;
        painter.setPen(range.colour);
        for (const QGlyphRun& run : m_layout->glyphRuns(range.start, range.length))
            painter.drawGlyphRun(origin, run);
    }
    painter.restore();
}

int TextBlock::positionAt(QPointF point) const {
    if (!m_layout || m_layout->lineCount() == 0)
        return 0;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        if (point.y() < line.y() + line.height() + m_lineSpacing / 2 || i == m_layout->lineCount() - 1)
            return line.xToCursor(point.x());
    }
    return int(m_text.size());
}

} // namespace corvane
