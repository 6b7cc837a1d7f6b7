#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace corvane::QuickMenuPlacement {

// Rectangles and points here live in global screen space with a bottom-left origin: a QRectF's
// left()/top() are its minimum x/y, right()/bottom() its maximum x/y. Convert once at the edge with
// the functions below.

// Where the card goes beside the pointer: to its left, right edge 8 pt from the pointer and top edge at
// the pointer's height, when the card fits there inside the visible frame inset by 8 and at least
// 280 pt remain to the pointer's right; otherwise above and to the right, bottom-left corner 8 pt
// above the pointer. Then clamped into the inset frame, each axis alone (a card larger than the area
// sits on its minimum edge).
QRectF glassFrame(QSizeF size, QPointF pointer, const QRectF& visibleFrame);

// The language list opened or closed: the card takes its new height with its top edge kept, clamped
// into `bounds` (already inset) the same way.
QRectF resized(const QRectF& glass, QSizeF size, const QRectF& bounds);

// Qt's top-left screen space <-> bottom-left space, for a primary screen `primaryHeight` high.
QPointF toBottomLeft(QPointF topLeftPoint, qreal primaryHeight);
QRectF toBottomLeft(const QRectF& topLeftRect, qreal primaryHeight);
QRectF toTopLeft(const QRectF& bottomLeftRect, qreal primaryHeight);

} // namespace corvane::QuickMenuPlacement
