#pragma once

#include <optional>

namespace corvane {

// How a height-limited scrolling text sizes and scrolls, from its limit and its content's measured height.
struct ScrollingGeometry {
    double maxHeight = 0;
    bool fillsHeight = false;
    double contentHeight = 0; // 0 before the first measurement

    // Live: the limit when filling, else the content's height up to the limit (its natural height before
    // it is measured). With a still backdrop the content is not scrolled: cut at the limit when filling,
    // else at its full height.
    double viewportHeight(bool usesStaticBackdrop) const;
    bool isScrollable() const { return fillsHeight || contentHeight > maxHeight; }
    // The offset that brings the point at `focus` (0 top, 1 bottom) of the content to the same fraction of
    // the visible height, within the scrollable range.
    double offset(double focus, double visibleHeight) const;
    // `offset` moved the least so that the span from `top` to `bottom` of the content shows whole (its top
    // when it is taller than the view), within the scrollable range.
    double keepingInView(double offset, double top, double bottom, double visibleHeight) const;
};

} // namespace corvane
