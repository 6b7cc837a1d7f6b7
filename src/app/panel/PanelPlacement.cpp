/*
 * Decides where the panel window goes when its size is reported, working on the glass and adding
 * the window margin back at the end. place() either keeps the window's top-left corner or asks
 * glassOrigin() for a fresh position, and both results pass through clamped(). clashes() tells
 * place() when a kept corner is no longer acceptable. Nothing is stored here: the caller hands in
 * the frame of the last placement with the next request.
 */
#include "panel/PanelPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::PanelPlacement {

namespace {

// Both sides must be positive before multiplying, since two negative gaps would give a positive
// area for rectangles that are apart diagonally. Touching edges give 0.
double overlapArea(const QRectF& a, const QRectF& b) {
    const double w = std::min(a.x() + a.width(), b.x() + b.width()) - std::max(a.x(), b.x());
    const double h = std::min(maxY(a), maxY(b)) - std::max(minY(a), minY(b));
    return w > 0 && h > 0 ? w * h : 0;
}

QRectF inset(const QRectF& r, double d) {
    return r.adjusted(d, d, -d, -d);
}

// The glass of a window that keeps its top-left corner and takes the new size.
QRectF glassAtCorner(const QRectF& frame, QSizeF size) {
    // With y growing upwards, keeping the top edge means moving the origin: a frame at y 100, 300
    // high, that becomes 200 high starts at y 200.
    return inset(QRectF(frame.x(), maxY(frame) - size.height(), size.width(), size.height()), glassMargin);
}

} // namespace

std::optional<QRectF> visibleFrame(const QRectF& rect, const QList<Screen>& screens) {
    if (screens.isEmpty())
        return std::nullopt;
    const Screen* best = &screens.front();
    double bestArea = overlapArea(best->frame, rect);
    for (const Screen& screen : screens) {
        const double area = overlapArea(screen.frame, rect);
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    if (bestArea > 0)
        return best->visibleFrame;
    return std::nullopt;
}

QRectF clamped(const QRectF& rect, const QRectF& visibleFrame) {
    const QRectF a = inset(visibleFrame, screenMargin);
    // The inner max keeps the upper bound from falling below the lower one. In a visible frame
    // from 0 to 1000, a rectangle 1100 wide has the bound max(8, -108) = 8 and so starts at 8.
    const double x = std::min(std::max(rect.x(), a.x()), std::max(a.x(), a.x() + a.width() - rect.width()));
    const double y = std::min(std::max(minY(rect), minY(a)), std::max(minY(a), maxY(a) - rect.height()));
    return {x, y, rect.width(), rect.height()};
}

ViewportLimits viewportLimits(const QRectF& visibleFrame) {
    // A visible height of 600 gives 584, one of 1080 is capped at 720, and one of 300 is raised to
    // 320 although that exceeds the screen.
    return {std::max(std::min(visibleFrame.height() - 16, 720.0), 320.0), visibleFrame.width() - 16};
}

QRectF anchorToDesk(const QRectF& anchor, double primaryHeight) {
    return {anchor.x(), primaryHeight - (anchor.y() + anchor.height()), anchor.width(), anchor.height()};
}

QPointF glassOrigin(PanelPosition position, const std::optional<QRectF>& anchor, QSizeF glass, QPointF cursor,
                    const QRectF& visibleFrame, bool fixedPlace, const std::optional<QPointF>& dragged) {
    const double w = glass.width(), h = glass.height();
    if (position == PanelPosition::screenCenter)
        return {visibleFrame.center().x() - w / 2, visibleFrame.center().y() - h / 2};
    // The dragged point is a top-left corner, so the height is subtracted to get the bottom-left
    // origin; the top edge stays put whatever the new height is.
    if (!anchor && fixedPlace && dragged)
        return {dragged->x(), dragged->y() - h};
    if (!anchor && fixedPlace)
        return {visibleFrame.center().x() - w / 2, maxY(visibleFrame) - fixedPlaceTop - h};
    if (!anchor)
        return {cursor.x() + 12, cursor.y() - 16 - h};

    const QRectF& q = *anchor;
    const QRectF a = inset(visibleFrame, screenMargin);
    struct Candidate {
        QPointF origin;
        bool fits;
    };
    // A candidate is tested only along the direction in which it leaves the anchor. Overhang on
    // the other axis does not rule it out, because place() clamps the result.
    const Candidate below{{q.x() - 10, minY(q) - 14 - h}, minY(q) - 14 - h >= minY(a)};
    const Candidate right{{q.x() + q.width() + 14, maxY(q) - h},
                          q.x() + q.width() + 14 + w <= a.x() + a.width()};
    const Candidate left{{q.x() - 14 - w, maxY(q) - h}, q.x() - 14 - w >= a.x()};
    const Candidate above{{q.x() - 10, maxY(q) + 14}, maxY(q) + 14 + h <= maxY(a)};

    const std::array<const Candidate*, 4> order = position == PanelPosition::besideSelection
                                                      ? std::array{&right, &left, &below, &above}
                                                      : std::array{&below, &right, &left, &above};
    for (const Candidate* candidate : order) {
        if (candidate->fits)
            return candidate->origin;
    }
    return below.origin;
}

bool clashes(const Request& request) {
    if (!request.anchor || request.position == PanelPosition::screenCenter)
        return false;
    const QRectF glass = glassAtCorner(request.frame, request.size);
    // A glass clamped to the bottom sits 8 above the edge, so the limit of 7.5 does not count it
    // as a clash.
    return minY(glass) < minY(request.visibleFrame) + 7.5 || overlapArea(glass, *request.anchor) > 0;
}

Decision place(const Request& request) {
    const bool undisturbed = request.placedFrame && *request.placedFrame == request.frame;
    const bool widthChanged = std::abs(request.frame.width() - request.size.width()) > 1;
    // A window whose frame differs from the last placement was moved since, and keeps its corner
    // whatever the new size does. An untouched one is placed afresh when its width changes by more
    // than 1 or the glass clashes; mere growth in height otherwise keeps the corner.
    if (request.isPlaced && !(undisturbed && (widthChanged || clashes(request)))) {
        const QRectF kept = clamped(glassAtCorner(request.frame, request.size), request.visibleFrame);
        return {inset(kept, -glassMargin), false};
    }
    // Placement works without the margins: a window of 472 by 272 has a glass of 400 by 200, and
    // the negative inset below restores 472 by 272.
    const QSizeF glass(request.size.width() - 2 * glassMargin, request.size.height() - 2 * glassMargin);
    const QPointF origin = glassOrigin(request.position, request.anchor, glass, request.cursor,
                                       request.visibleFrame, request.fixedPlace, request.dragged);
    return {inset(clamped(QRectF(origin, glass), request.visibleFrame), -glassMargin), true};
}

} // namespace corvane::PanelPlacement
