/*
 * Computes where the card goes, as plain arithmetic on rectangles whose y grows upwards. A frame
 * comes from glassFrame at a showing and from resized when the height changes; both end in the
 * same clamp. The flips at the end convert to and from Qt's downward y.
 */
#include "quickmenu/QuickMenuPlacement.h"

#include <algorithm>

namespace corvane::QuickMenuPlacement {

namespace {
constexpr qreal margin = 8;
constexpr qreal roomOnTheRight = 280;

qreal clamp(qreal v, qreal low, qreal length, qreal high) {
    // The inner max decides what happens when the length exceeds the range: low wins, and the far
    // end sticks out.
    return std::min(std::max(v, low), std::max(low, high - length));
}
} // namespace

QRectF glassFrame(QSizeF size, QPointF pointer, const QRectF& visibleFrame) {
    const QRectF bounds = visibleFrame.adjusted(margin, margin, -margin, -margin);
    const qreal w = size.width();
    const qreal h = size.height();
    qreal x = pointer.x() - margin - w;
    qreal y = pointer.y() - h;
    // With a frame from 0 to 1000 and a card 256 wide, a pointer at 500 gives x = 236 and 780 <=
    // 1000, so left. At 800, 1080 > 1000 sends it right, and the clamp then pulls x from 800 back
    // to 736.
    const bool left = x >= bounds.left() && pointer.x() + roomOnTheRight <= visibleFrame.right();
    if (!left) {
        x = pointer.x();
        y = pointer.y() + margin;
    }
    x = clamp(x, bounds.left(), w, bounds.right());
    y = clamp(y, bounds.top(), h, bounds.bottom());
    return QRectF(x, y, w, h);
}

QRectF resized(const QRectF& glass, QSizeF size, const QRectF& bounds) {
    const qreal top = glass.bottom(); // maximum y: the card's top edge
    const qreal y = clamp(top - size.height(), bounds.top(), size.height(), bounds.bottom());
    return QRectF(glass.left(), y, size.width(), size.height());
}

QPointF toBottomLeft(QPointF p, qreal primaryHeight) {
    return {p.x(), primaryHeight - p.y()};
}

QRectF toBottomLeft(const QRectF& r, qreal primaryHeight) {
    // The height is subtracted too, since the minimum y becomes the other horizontal edge: at
    // height 1000, top 100 and height 200 give 700, and 700 gives 100 again.
    return {r.left(), primaryHeight - r.top() - r.height(), r.width(), r.height()};
}

QRectF toTopLeft(const QRectF& r, qreal primaryHeight) {
    return toBottomLeft(r, primaryHeight); // the flip is its own inverse
}

} // namespace corvane::QuickMenuPlacement
