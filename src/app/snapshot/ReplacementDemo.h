#pragma once

#include "designsystem/ThemedWidget.h"
#include "kit/text/TextRange.h"

#include <QFont>
#include <QRectF>
#include <optional>

namespace corvane {

// A small mail card whose sentence has just been corrected in place, with the replacement animation drawn
// over it as it stands `time` seconds after it started: the old words' ghosts where they stood in the old
// sentence, the arrival tints on the new words. Its colours are the light panel's and the window's, whatever
// the environment's palette. GUI thread.
//
//   ┌────────────────────────────────────────────────┐
//   │18 Message à Nelja Ostrand · Mail            18 │ 42 high
//   ├────────────────────────────────────────────────┤ 1, row separator
//   │22 Yesterday I went to the meeting and …     22 │ 30 above and below, one line, 22 pt
//   └────────────────────────────────────────────────┘ radius 20, white at 92 %
class ReplacementDemo : public ThemedWidget {
    Q_OBJECT

public:
    static constexpr double headerHeight = 42;
    static constexpr double textInset = 22;
    static constexpr double textTop = 30;

    explicit ReplacementDemo(double time, QWidget* parent = nullptr);

    static QFont font();
    // The rectangle of `range` in the padded text block of `text` on its one line: none for an empty range.
    static std::optional<QRectF> frame(TextRange range, const QString& text, const QFont& font);
    static const QString& oldText();
    static const QString& newText();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The overlay is made again from the new environment's time.
    void environmentChanged(const ThemeEnvironment& previous) override;

private:
    QSizeF textBlock() const;

    double m_time;
    QWidget* m_overlay = nullptr;
};

} // namespace corvane
