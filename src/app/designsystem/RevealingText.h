#pragma once

#include "design/RGBA.h"
#include "designsystem/TextBlock.h"
#include "designsystem/ThemedWidget.h"
#include "designsystem/WordReveal.h"

#include <QFont>

namespace corvane {

// A text whose words fade in: while streaming, the words of each new draft fade in together and the words
// kept from the previous draft stay; when paced, a complete text appears word by word. The text is one
// paragraph laid out once (hidden words keep their place, so lines never move) and can be selected with
// the mouse and copied. Screen readers read the whole text, whatever is revealed. Under reduce motion or
// a static backdrop every word is drawn at once and nothing animates.
//
// The run starts when the view is shown and again at every change of text; a new text cancels the run in
// progress. A view that should start from nothing again (another tone chosen) is a new view.
class RevealingText : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr qreal lineSpacing = 3;

    RevealingText(const QString& text, const QFont& font, const RGBA& colour, bool isStreaming,
                  QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setStreaming(bool isStreaming) { m_isStreaming = isStreaming; }
    void setColour(const RGBA& colour);
    const WordRevealTimeline& timeline() const { return m_timeline; }
    // Opacity of word i as drawn at `now` (1 for every word when the view does not animate).
    double wordOpacity(int index, double now) const;
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startRun();
    void relayout();

    QString m_text;
    QFont m_font;
    RGBA m_colour;
    bool m_isStreaming;
    bool m_runPending = true;
    WordRevealTimeline m_timeline;
    mutable TextBlock m_block;
    int m_anchor = 0;
    int m_cursor = 0;
};

} // namespace corvane
