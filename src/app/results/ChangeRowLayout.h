#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <optional>

namespace corvane {

// Where the parts of one row of the wide review's change list go, in the row's own coordinates:
//
//   ┌─────────────────────────────────────────────┐ ← card, padding 8 × 7
//   │ était  →  étaient ········· cut │ [ × ] [ ✓ ] │ ← tiles 24 × 24, 4 apart, 8 after the texts,
//   │ Grammaire · 3e fois ce mois     │             │   centred on the texts' height
//   └─────────────────────────────────────────────┘
//
// The texts' column takes what the tiles leave; a line longer than the column is cut at its end. The change
// line sits at the column's top and its caption 2 below it; without a caption the change line's area runs
// down the whole column. The row is as high as its texts or a tile, whichever is higher. Pure geometry.
struct ChangeRowLayout {
    static constexpr QMargins padding{8, 7, 8, 7};
    static constexpr int tileSide = 24;
    static constexpr int tileSpacing = 4;
    static constexpr int textsToTiles = 8;
    static constexpr int lineSpacing = 2;

    QRect texts;                  // the hit area that selects the change
    QRect changeLine;             // drawn from its top-left, cut at its edges
    std::optional<QRect> caption; // likewise
    QRect tiles[2];               // the first `tileCount` are used, in reading order
    int tileCount = 0;
    int height = 0;

    // `tileCount`: 2 for a pending change (Ignorer, Accepter), 1 for a decided one (its mark). Heights in
    // whole points, as the lines are laid out.
    static ChangeRowLayout make(int width, int changeLineHeight, std::optional<int> captionHeight,
                                int tileCount);
    // The row's ideal size for lines of these natural widths: the texts' column as wide as its wider line.
    static QSize idealSize(QSize changeLine, std::optional<QSize> caption, int tileCount);
};

} // namespace corvane
