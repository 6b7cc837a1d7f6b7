#pragma once

#include "designsystem/ThemedWidget.h"

#include <QFont>

namespace corvane {

// One line of text in a palette role that, short of room, shrinks down to a share of its size to fit, and
// only below that is cut with an ellipsis. Its size hint is the line at full size, its minimum the line at
// the smallest size, so a row gives it its room first and takes it back last. Screen readers read the text.
// Threads: GUI thread.
class FittedLine : public ThemedWidget {
    Q_OBJECT
public:
    FittedLine(const QString& text, const QFont& font, RGBA CorvanePalette::*colour, qreal minimumScale,
               QWidget* parent = nullptr);

    // The share of the full size that a line `natural` wide draws at in `available`: 1 with room, never
    // below `minimumScale`.
    static qreal scale(qreal natural, qreal available, qreal minimumScale);
    // The share it draws at in its width now, and the font it draws with.
    qreal currentScale() const;
    QFont drawnFont() const;
    const QString& text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal naturalWidth() const;

    QString m_text;
    QFont m_font;
    RGBA CorvanePalette::*m_colour;
    qreal m_minimumScale;
};

} // namespace corvane
