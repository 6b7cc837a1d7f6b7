#pragma once

#include "designsystem/ThemedLabel.h"

namespace corvane {

// A short caption that keeps to one line when it has the room, and otherwise wraps onto at most
// `maxLines` lines: it never gets narrower than the width those lines need, so no word is cut and a
// row full of hints never squeezes one into a tall narrow column. Its colour follows the palette's `colour`.
// Threads: GUI thread.
class HintLabel : public ThemedLabel {
    Q_OBJECT
public:
    HintLabel(const QString& text, int maxLines, RGBA CorvanePalette::*colour = &CorvanePalette::textMuted,
              QWidget* parent = nullptr);

    // The narrowest width at which `text` wraps onto at most `maxLines` lines in `font` (the one-line
    // width when a single word is longer).
    static int narrowestWidth(const QString& text, const QFont& font, int maxLines);
    // How many lines `text` takes in `font` when wrapped at `width`.
    static int lineCount(const QString& text, const QFont& font, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_maxLines;
};

} // namespace corvane
