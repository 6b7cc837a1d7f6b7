#pragma once

#include "kit/settings/SettingChoices.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace corvane {

// Where the floating panel goes, as pure functions. Every rectangle here is in "desk" coordinates: points,
// origin at the bottom-left corner of the primary screen, y growing upwards, so a rectangle's y() is its
// bottom edge (minY) and y() + height() its top edge (maxY). The Qt edge converts once, with
// DeskGeometry below. Accessibility rectangles (the selection's anchor) are top-left based and converted
// with anchorToDesk().
namespace PanelPlacement {

// Room between the glass and the window edge on every side: the halo and the shadow draw there.
inline constexpr double glassMargin = 36;
// Distance kept from the edges of the visible frame.
inline constexpr double screenMargin = 8;

struct Screen {
    QRectF frame;
    QRectF visibleFrame; // without panels and docks
    bool operator==(const Screen&) const = default;
};

inline double minY(const QRectF& r) {
    return r.y();
}
inline double maxY(const QRectF& r) {
    return r.y() + r.height();
}

// The visible frame of the screen that holds most of the rectangle (the earlier screen wins a tie), or
// nothing when no screen overlaps it.
std::optional<QRectF> visibleFrame(const QRectF& rect, const QList<Screen>& screens);

// The rectangle moved, size unchanged, into the visible frame inset by 8; one that is too wide sits on the
// left edge, one too tall on the bottom edge.
QRectF clamped(const QRectF& rect, const QRectF& visibleFrame);

// The viewport's limits for a visible frame: height within 320...720, width unbounded.
struct ViewportLimits {
    double maxGlassHeight = 720;
    double maxGlassWidth = 1160;
    bool operator==(const ViewportLimits&) const = default;
};
ViewportLimits viewportLimits(const QRectF& visibleFrame);

// A top-left based accessibility rectangle in desk coordinates, given the primary screen's height.
QRectF anchorToDesk(const QRectF& anchor, double primaryHeight);

// The glass origin of a full placement: next to the anchor in the order the position asks, at the pointer
// without an anchor, or centred. glass is the glass size (window size less the margins).
// With `fixedPlace` (a desktop that tells neither where windows are nor where the pointer is), a placement
// without an anchor goes where the person last dragged the panel (`dragged`: the glass's top-left corner
// then) or, never dragged, to the top centre of the visible frame, instead of the pointer.
QPointF glassOrigin(PanelPosition position, const std::optional<QRectF>& anchor, QSizeF glass, QPointF cursor,
                    const QRectF& visibleFrame, bool fixedPlace = false,
                    const std::optional<QPointF>& dragged = std::nullopt);
// The distance from the visible frame's top edge to the glass at the fixed place.
inline constexpr double fixedPlaceTop = 64;

// What one size report does to a placed or unplaced window.
struct Request {
    QSizeF size;                       // the reported window size, margins included
    QRectF frame;                      // the window's current frame
    bool isPlaced = false;             // a full placement was made in this showing
    std::optional<QRectF> placedFrame; // the frame right after the last placement
    std::optional<QRectF> anchor;      // desk coordinates
    PanelPosition position{};
    QRectF visibleFrame;
    QPointF cursor; // the pointer of the showing's first placement
    bool fixedPlace = false;
    std::optional<QPointF> dragged; // the glass's top-left corner where the person last dragged the panel
};
struct Decision {
    QRectF frame;
    bool isFullPlacement = false;
    bool operator==(const Decision&) const = default;
};
// True when the glass, kept at the current top-left corner with the new size, would come within 7.5 of
// the visible frame's bottom or strictly overlap the anchor (touching edges do not clash).
bool clashes(const Request& request);
Decision place(const Request& request);

} // namespace PanelPlacement

// The two coordinate spaces of the desktop: Qt's logical global coordinates (top-left origin, y down) and
// desk coordinates (bottom-left origin of the primary screen, y up). Flipping is one subtraction from the
// primary screen's height.
struct DeskGeometry {
    double primaryHeight = 0;

    QRectF toDesk(const QRectF& qtRect) const {
        return {qtRect.x(), primaryHeight - qtRect.y() - qtRect.height(), qtRect.width(), qtRect.height()};
    }
    QRectF toQt(const QRectF& deskRect) const { return toDesk(deskRect); } // the flip is its own inverse
    QPointF toDesk(QPointF qtPoint) const { return {qtPoint.x(), primaryHeight - qtPoint.y()}; }
    QPointF toQt(QPointF deskPoint) const { return toDesk(deskPoint); }
};

} // namespace corvane
