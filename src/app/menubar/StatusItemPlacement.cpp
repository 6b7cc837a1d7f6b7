/*
 * Works out popover positions by plain rectangle arithmetic, without touching a widget or screen.
 */
#include "menubar/StatusItemPlacement.h"

#include <algorithm>

namespace corvane::StatusItemPlacement {

namespace {
constexpr int gap = 4;
}

QPoint popoverOrigin(const QRect& icon, QSize size, const QRect& available) {
    const bool below = icon.center().y() < available.center().y();
    int x = icon.center().x() - size.width() / 2;
    // QRect::bottom() is the last row inside, hence + 1: an icon 24 px high at y 0 gives y 28.
    int y = below ? icon.bottom() + 1 + gap : icon.top() - gap - size.height();
    const QRect bounds = available.adjusted(gap, gap, -gap, -gap);
    // The inner max pins an oversized popover to the left edge, not beyond it.
    x = std::min(std::max(x, bounds.left()), std::max(bounds.left(), bounds.right() + 1 - size.width()));
    y = std::min(std::max(y, bounds.top()), std::max(bounds.top(), bounds.bottom() + 1 - size.height()));
    return {x, y};
}

QRect iconOrPointer(const QRect& icon, QPoint pointer) {
    return icon.isValid() && !icon.isEmpty() ? icon : QRect(pointer, QSize(1, 1));
}

} // namespace corvane::StatusItemPlacement
