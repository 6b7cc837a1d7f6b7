/*
 * Measures and paints single-line text in which a digit takes a cell of fixed width. positions()
 * is the one source of horizontal geometry: width(), draw() and, through them, both size hints and
 * both paint handlers use it, so the space asked for matches what is painted. TabularText keeps
 * its own text and font, while TabularLabel passes QLabel's text, font, margins and alignment to
 * the same static functions.
 */
#include "designsystem/TabularText.h"

#include <QPainter>
#include <cmath>

namespace corvane {

TabularText::TabularText(QString text, QFont font, Role colour, QWidget* parent)
    : ThemedWidget(parent), text_(std::move(text)), font_(std::move(font)), colour_(colour) {
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An unchanged text returns early, so a caller may set it on each tick without causing a layout or
// repaint.
void TabularText::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text_);
    // The size policy is Fixed, so a layout follows sizeHint() and has to be told that it may
    // differ.
    updateGeometry();
    update();
}

// With a widest digit of 8, a colon of 3 and a tracking of 1, "1:1" gives 0, 9, 13 and 22: a digit
// adds 8 + 1 whatever its own width.
QList<qreal> TabularText::positions(const QString& text, const QFont& font) {
    // Characters are measured one by one, which loses the font's tracking: it is added back to each.
    QFont untracked = font;
    untracked.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // Only absolute spacing is a length that can be added to an advance; percentage spacing counts
    // as none.
    const qreal tracking = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    const QFontMetricsF metrics(untracked);
    qreal cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
    QList<qreal> out;
    out.reserve(text.size() + 1);
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(x);
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
        x += tracking;
        if (text[i].isDigit())
            x += cell;
        else if (pair)
            x += metrics.horizontalAdvance(text.mid(i, 2));
        else
            x += metrics.horizontalAdvance(text[i]);
        // Both halves of a surrogate pair get the same edge, which keeps one entry per UTF-16 unit
        // and lets draw() index by text position.
        if (pair)
            out.append(out.last()), ++i;
    }
    // Appended for empty text too, so last() is valid in width() and draw().
    out.append(x);
    return out;
}

qreal TabularText::width(const QString& text, const QFont& font) {
    return positions(text, font).last();
}

void TabularText::draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
                       const QFont& font) {
    const QList<qreal> x = positions(text, font);
    QFont untracked = font;
    untracked.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QFontMetricsF metrics(untracked);
    const qreal tracking = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    qreal left = box.left();
    if (alignment & Qt::AlignHCenter)
        left += (box.width() - x.last()) / 2;
    else if (alignment & Qt::AlignRight)
        left += box.width() - x.last();
    qreal top = box.top() + (box.height() - metrics.height()) / 2;
    if (alignment & Qt::AlignTop)
        top = box.top();
    else if (alignment & Qt::AlignBottom)
        top = box.bottom() - metrics.height();
    const qreal baseline = top + metrics.ascent();
    painter.save();
    painter.setFont(untracked);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString glyph = text.mid(i, length);
        // A digit is centred in its cell.
        const qreal inset =
            text[i].isDigit() ? (x[i + length] - x[i] - tracking - metrics.horizontalAdvance(glyph)) / 2 : 0;
        // The distance between edges includes the tracking, which is taken off before centring: a
        // digit 5 wide in a cell of 8 is inset by 1.5.
        painter.drawText(QPointF(left + x[i] + inset, baseline), glyph);
        i += length - 1;
    }
    painter.restore();
}

QSize TabularText::sizeHint() const {
    const QFontMetricsF metrics(font_);
    // Rounded up, since a fraction cut off would clip the last glyph.
    return {int(std::ceil(width(text_, font_))), int(std::ceil(metrics.height()))};
}

void TabularText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(toQColor(environment().palette.*colour_));
    draw(painter, rect(), Qt::AlignLeft, text_, font_);
}

TabularLabel::TabularLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

// Only the width is replaced: a text 22 wide with side margins of 4 and a margin() of 2 asks for
// 22 + 8 + 4 = 34, or minimumWidth() if that is larger.
QSize TabularLabel::sizeHint() const {
    const QSize natural = QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    const int textWidth = int(std::ceil(TabularText::width(text(), font())));
    return {std::max(textWidth + margins.left() + margins.right() + 2 * margin(), minimumWidth()),
            natural.height()};
}

QSize TabularLabel::minimumSizeHint() const {
    return sizeHint();
}

void TabularLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRectF box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    TabularText::draw(painter, box, alignment(), text(), font());
}

} // namespace corvane
