#pragma once

#include "design/CorvanePalette.h"
#include "results/StyledRun.h"

#include <QTextLayout>
#include <QWidget>
#include <memory>

namespace corvane {

// A styled text laid out once per width with QTextLayout and painted as is: every run keeps its text, its
// colours, its line and its weight; the text wraps at the widget's width (or is cut to one line) and grows
// vertically to its full height. Colours come from the palette of the body that holds it. When a spoken
// form is given the text is read as that one label.
// Threads: GUI thread.
class RunText : public QWidget {
    Q_OBJECT
public:
    explicit RunText(QWidget* parent = nullptr);
    RunText(StyledText runs, QFont font, RGBA CorvanePalette::*defaultInk, QWidget* parent = nullptr);

    void setRuns(StyledText runs);
    const StyledText& runs() const { return runs_; }
    QString text() const { return plainText(runs_); }
    // One text in one colour.
    void setPlain(const QString& text);
    void setTextFont(const QFont& font);
    // The colour of runs without a foreground of their own.
    void setDefaultInk(RGBA CorvanePalette::*role);
    // Extra space between lines, in points.
    void setLineSpacing(qreal spacing);
    // One line, cut at the widget's width.
    void setSingleLine(bool singleLine);
    void setSpoken(const QString& spoken);
    // How lines sit within the width (leading by default).
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return !singleLine_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        qreal width = -1;
        qreal height = 0;
        qreal naturalWidth = 0;
    };
    // The layout for a width, built again only when the width, the runs, the font or the palette change.
    const Laid& laidOut(qreal width) const;
    void invalidate();

    StyledText runs_;
    QFont font_;
    RGBA CorvanePalette::*defaultInk_ = &CorvanePalette::textPrimary;
    qreal lineSpacing_ = 0;
    bool singleLine_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    mutable Laid laid_;
    mutable CorvanePalette laidPalette_;
    mutable bool formatsValid_ = false;
};

} // namespace corvane
