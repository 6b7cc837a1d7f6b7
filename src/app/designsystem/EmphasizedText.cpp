/*
 * Turns marked-up text into runs and draws them as one wrapped block. setText parses the text once
 * and keeps both the runs and a block built from them. Bold is fixed when the block is built
 * because it affects line widths, while colours are read from the palette at each paint.
 */
#include "designsystem/EmphasizedText.h"

#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"

#include <QPainter>
#include <cmath>

namespace corvane {

EmphasizedText::EmphasizedText(const QString& text, QWidget* parent) : ThemedWidget(parent) {
    // At least its height at its width: a fixed policy would cap it at the one-line height of its hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_text = QStringLiteral("-"); // differs from any text, so the first setText lays out
    setText(text);
}

void EmphasizedText::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_runs = InlineEmphasis::runs(text);
    speakAs(this, shownText(m_runs));
    m_block = makeBlock();
    // The hints depend on the text, so the parent layout has to ask for them again.
    updateGeometry();
    update();
}

QString EmphasizedText::shownText(const QList<InlineEmphasis::Run>& runs) {
    QString out;
    for (const auto& run : runs)
        out += run.text;
    return out;
}

// Offsets count in shownText, so plain runs advance `start` too: "Use " followed by an emphasized
// "key" gives one range, start 4, length 3.
QList<QTextLayout::FormatRange> EmphasizedText::weights(const QList<InlineEmphasis::Run>& runs) {
    QList<QTextLayout::FormatRange> out;
    int start = 0;
    for (const auto& run : runs) {
        if (run.isEmphasized) {
            QTextLayout::FormatRange range{start, int(run.text.size()), {}};
            range.format.setFontWeight(QFont::Bold);
            out << range;
        }
        start += int(run.text.size());
    }
    return out;
}

// Unlike weights, this gives plain runs a range as well, since they have a colour of their own.
QList<TextBlock::ColouredRange> EmphasizedText::colours(const QList<InlineEmphasis::Run>& runs,
                                                        const CorvanePalette& palette) {
    QList<TextBlock::ColouredRange> out;
    int start = 0;
    for (const auto& run : runs) {
        out.append({start, int(run.text.size()),
                    toQColor(run.isEmphasized ? palette.highlightTerm : palette.textMuted)});
        start += int(run.text.size());
    }
    return out;
}

TextBlock EmphasizedText::makeBlock() const {
    return TextBlock(shownText(m_runs), CorvaneType::font(fontSize), lineSpacing, weights(m_runs));
}

// Measures a throwaway block, leaving the painted one untouched; rounding up keeps a fractional
// last line from being clipped.
int EmphasizedText::heightForWidth(int width) const {
    TextBlock probe = makeBlock();
    return int(std::ceil(probe.layout(width)));
}

QSize EmphasizedText::sizeHint() const {
    TextBlock probe = makeBlock();
    const qreal ideal = probe.idealWidth();
    return {int(std::ceil(ideal)), int(std::ceil(probe.layout(ideal)))};
}

void EmphasizedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Layout must come before drawing: neither setText nor a resize lays m_block out at the
    // current width.
    m_block.layout(width());
    m_block.draw(painter, {0, 0}, colours(m_runs, environment().palette));
}

} // namespace corvane
