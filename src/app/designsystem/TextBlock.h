#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace corvane {

// A wrapped paragraph laid out once per width, with a fixed extra space between lines, and drawn range by
// range in colours given at paint time. Views that fade or select parts of their text (revealing text,
// emphasized text) pass their colours for each frame instead of laying the text out again; weights and
// other font changes are formats fixed at construction.
// Threads: GUI thread (fonts).
class TextBlock {
public:
    struct ColouredRange {
        int start = 0;
        int length = 0;
        QColor colour;
    };

    TextBlock() = default;
    TextBlock(const QString& text, const QFont& font, qreal lineSpacing,
              const QList<QTextLayout::FormatRange>& formats = {});

    const QString& text() const { return m_text; }
    // Lays the text out in `width` (no-op when already laid out at that width); returns the height.
    qreal layout(qreal width);
    qreal height() const { return m_height; }
    // The width of the widest line when laid out without limit.
    qreal idealWidth();
    // Draws each range at `origin` in its colour (text outside every range is not drawn), over a
    // highlight of the characters from selectionStart to selectionEnd when they differ.
    void draw(QPainter& painter, QPointF origin, const QList<ColouredRange>& ranges, int selectionStart = 0,
              int selectionEnd = 0, const QColor& highlight = {}) const;
    // The character position nearest a point relative to the block's origin.
    int positionAt(QPointF point) const;

private:
    QString m_text;
    QFont m_font;
    qreal m_lineSpacing = 0;
    QList<QTextLayout::FormatRange> m_formats;
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_width = -1;
    qreal m_height = 0;
};

} // namespace corvane
