/*
 * Measures plain text against a font to give a wrapping label two widths for its layout. The
 * preferred width holds the whole text on one line; the minimum comes from a binary search that
 * lays the text out at trial widths and counts the lines. Each hint then asks for the height at
 * its own width.
 */
#include "panel/HintLabel.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace corvane {

HintLabel::HintLabel(const QString& text, int maxLines, RGBA CorvanePalette::*colour, QWidget* parent)
    : ThemedLabel(text, colour, parent), m_maxLines(std::max(maxLines, 1)) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

int HintLabel::lineCount(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // createLine returns an invalid line once the text is used up. Each line needs its width
    // before the next is created, because the next starts where this one ends.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

int HintLabel::narrowestWidth(const QString& text, const QFont& font, int maxLines) {
    const int oneLine = int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    // Fewer lines never need less room: search the smallest width that fits.
    int low = 1;
    // At least 1, so an empty text ends the search at once with width 1.
    int high = std::max(oneLine, 1);
    while (low < high) {
        // With a one-line width of 200 the first trial is 100: if it fits, 100 stays a candidate,
        // otherwise the search goes on from 101.
        const int middle = low + (high - low) / 2;
        if (lineCount(text, font, middle) <= maxLines)
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

QSize HintLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int width =
        int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize HintLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    const int width = narrowestWidth(text(), font(), m_maxLines) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

} // namespace corvane
