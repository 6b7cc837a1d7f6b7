/*
 * Computes where a row's texts and tiles go, and how large the row would like to be. Both entry
 * points clamp the tile count and share the same height and width helpers, so the ideal height
 * equals the height laid out for the same lines.
 */
#include "results/ChangeRowLayout.h"

#include <algorithm>

namespace corvane {

namespace {

int textsHeight(int changeLineHeight, std::optional<int> captionHeight) {
    return changeLineHeight + (captionHeight ? ChangeRowLayout::lineSpacing + *captionHeight : 0);
}

int tilesWidth(int tileCount) {
    return tileCount > 0
               ? tileCount * ChangeRowLayout::tileSide + (tileCount - 1) * ChangeRowLayout::tileSpacing
               : 0;
}

// The gap before the tiles exists only if there are tiles: two take 8 + 52 = 60, none take 0.
int tilesSpace(int tileCount) {
    return tileCount > 0 ? ChangeRowLayout::textsToTiles + tilesWidth(tileCount) : 0;
}

} // namespace

ChangeRowLayout ChangeRowLayout::make(int width, int changeLineHeight, std::optional<int> captionHeight,
                                      int tileCount) {
    ChangeRowLayout layout;
    // The tiles array has two places, and the loop below writes one per tile.
    tileCount = std::clamp(tileCount, 0, 2);
    // For a line of 17 and a caption of 14 at width 300 with two tiles: inner is 33, the row 47
    // high, the column 300 - 16 - 60 = 224 wide, and the tiles start at x 240 and 268, y 11.
    const int inner = std::max(textsHeight(changeLineHeight, captionHeight), tileCount > 0 ? tileSide : 0);
    layout.height = padding.top() + inner + padding.bottom();
    // Never negative: in a row too narrow for its tiles the texts shrink to nothing.
    const int columnWidth = std::max(0, width - padding.left() - padding.right() - tilesSpace(tileCount));
    layout.texts = QRect(padding.left(), padding.top(), columnWidth, inner);
    layout.changeLine =
        QRect(padding.left(), padding.top(), columnWidth, captionHeight ? changeLineHeight : inner);
    if (captionHeight)
        layout.caption = QRect(padding.left(), padding.top() + changeLineHeight + lineSpacing, columnWidth,
                               inner - changeLineHeight - lineSpacing);
    layout.tileCount = tileCount;
    int x = width - padding.right() - tilesWidth(tileCount);
    const int y = padding.top() + (inner - tileSide) / 2;
    for (int i = 0; i < tileCount; ++i) {
        layout.tiles[i] = QRect(x, y, tileSide, tileSide);
        x += tileSide + tileSpacing;
    }
    return layout;
}

QSize ChangeRowLayout::idealSize(QSize changeLine, std::optional<QSize> caption, int tileCount) {
    tileCount = std::clamp(tileCount, 0, 2);
    const int column = std::max(changeLine.width(), caption ? caption->width() : 0);
    const int inner =
        std::max(textsHeight(changeLine.height(), caption ? std::optional(caption->height()) : std::nullopt),
                 tileCount > 0 ? tileSide : 0);
    return {padding.left() + column + tilesSpace(tileCount) + padding.right(),
            padding.top() + inner + padding.bottom()};
}

} // namespace corvane
