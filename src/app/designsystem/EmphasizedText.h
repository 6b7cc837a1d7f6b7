#pragma once

#include "design/CorvanePalette.h"
#include "designsystem/TextBlock.h"
#include "designsystem/ThemedWidget.h"
#include "kit/engine/InlineEmphasis.h"

namespace corvane {

// A short explanation in which the model marked key terms with double asterisks: marked terms bold in the
// palette's highlightTerm, the rest regular in textMuted, 13 pt with 3 pt between lines, wrapped. The
// runs come from the core's InlineEmphasis reader: unbalanced markers leave the whole text plain,
// asterisks included, and the markers of a balanced text are never shown.
class EmphasizedText : public ThemedWidget {
    Q_OBJECT
public:
    static constexpr qreal fontSize = 13;
    static constexpr qreal lineSpacing = 3;

    explicit EmphasizedText(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return m_text; }

    // What is drawn: the runs' texts one after the other, and where each run sits in it.
    static QString shownText(const QList<InlineEmphasis::Run>& runs);
    static QList<QTextLayout::FormatRange> weights(const QList<InlineEmphasis::Run>& runs);
    static QList<TextBlock::ColouredRange> colours(const QList<InlineEmphasis::Run>& runs,
                                                   const CorvanePalette& palette);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextBlock makeBlock() const;

    QString m_text;
    QList<InlineEmphasis::Run> m_runs;
    TextBlock m_block;
};

} // namespace corvane
