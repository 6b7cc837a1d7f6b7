#pragma once

#include "designsystem/ThemedWidget.h"

#include <QString>

namespace corvane {

// The small upper-case label over a group of settings, cards or rows: its text upper-cased (accents
// too), in the system font at 11 pt semibold tracked by 0.66 pt, in the palette's textLabel colour.
// Threads: GUI thread.
class SectionLabel : public ThemedWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // What is drawn (and read by screen readers).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace corvane
