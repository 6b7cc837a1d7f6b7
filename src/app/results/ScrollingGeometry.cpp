/*
 * Pure arithmetic over the struct's three fields: nothing is stored, and both offset methods clamp
 * to the range left after the visible height.
 */
#include "results/ScrollingGeometry.h"

#include <algorithm>

namespace corvane {

double ScrollingGeometry::viewportHeight(bool usesStaticBackdrop) const {
    if (fillsHeight)
        return maxHeight;
    if (usesStaticBackdrop || contentHeight <= 0)
        return contentHeight;
    return std::min(maxHeight, contentHeight);
}

double ScrollingGeometry::offset(double focus, double visibleHeight) const {
    // Floored at zero because std::clamp needs its upper bound no lower than its lower.
    const double range = std::max(0.0, contentHeight - visibleHeight);
    // Content 500, view 200, focus 0.5: 250 - 100 = 150.
    return std::clamp(focus * contentHeight - focus * visibleHeight, 0.0, range);
}

double ScrollingGeometry::keepingInView(double offset, double top, double bottom,
                                        double visibleHeight) const {
    if (bottom > offset + visibleHeight)
        offset = bottom - visibleHeight;
    // Tested after the bottom so the top wins.
    if (top < offset)
        offset = top;
    return std::clamp(offset, 0.0, std::max(0.0, contentHeight - visibleHeight));
}

} // namespace corvane
