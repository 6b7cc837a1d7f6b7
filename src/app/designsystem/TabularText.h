#pragma once

#include "design/CorvanePalette.h"
#include "designsystem/ThemedWidget.h"

#include <QFont>
#include <QLabel>
#include <QList>
#include <QString>

class QPainter;

namespace corvane {

// A colour role of the palette a view is given.
using Role = RGBA CorvanePalette::*;

// One line of text whose digits sit in cells as wide as the widest digit, so a number that changes never
// moves what follows it (what tabular figures do; Qt 6.4 cannot switch a font's own on). Painted in a
// palette role of the environment it is handed; read as its text. Threads: GUI thread.
class TabularText : public ThemedWidget {
    Q_OBJECT
public:
    TabularText(QString text, QFont font, Role colour, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    void setText(const QString& text);

    // The left edge of each UTF-16 position of `text`, then the end of the text.
    static QList<qreal> positions(const QString& text, const QFont& font);
    // The width of `text` with tabular digits.
    static qreal width(const QString& text, const QFont& font);
    // Draws `text` on one line with tabular digits, placed in `box` by `alignment` (vertically centred
    // unless it says top or bottom), in the painter's pen. For painted labels (button titles).
    static void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
                     const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    Role colour_;
};

// A one-line plain-text QLabel drawn with tabular digits: its own font, colour, alignment and margins,
// for the views built of labels (settings, progress window). Threads: GUI thread.
class TabularLabel : public QLabel {
    Q_OBJECT
public:
    explicit TabularLabel(const QString& text = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane
