#pragma once

#include "designsystem/GlassSurface.h"

#include <QBoxLayout>
#include <QMargins>

namespace corvane {

// The light glass tiles of the progress window. A tile's widget reaches beyond its card by its shadow's
// room, so the layouts that place tiles side by side take that room back from their spacing and margins:
// the cards keep the designed gaps while their shadows overlap the gaps.
namespace ProgressTile {

// The shadow's room around a tile's card (the same for every radius).
inline QMargins room() {
    const QMarginsF r = GlassSurface::outset(GlassSurface::tileStyle(0));
    return {int(std::ceil(r.left())), int(std::ceil(r.top())), int(std::ceil(r.right())),
            int(std::ceil(r.bottom()))};
}
// The spacing between two tiles' widgets for a gap of `gap` between their cards. It is negative: add it as
// a spacer (QBoxLayout::addSpacing), since a negative layout spacing means the style's default.
inline int horizontalGap(int gap) {
    return gap - room().left() - room().right();
}
inline int verticalGap(int gap) {
    return gap - room().top() - room().bottom();
}

// A tile of `radius` holding a vertical stack inset by `padding`.
inline GlassCard* make(qreal radius, int padding, int spacing, QWidget* parent, QVBoxLayout** column) {
    auto* tile = new GlassCard(GlassSurface::tileStyle(radius), parent);
    tile->setCompositorRunning(true); // the tint over the window's own backdrop
    auto* stack = new QVBoxLayout(tile);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);
    *column = stack;
    return tile;
}

} // namespace ProgressTile
} // namespace corvane
