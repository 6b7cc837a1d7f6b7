#include "panel/PanelPlacement.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::PanelPlacement;

namespace {

const QRectF screenFrame(0, 0, 1440, 900);
const QRectF visible(0, 0, 1440, 875); // a top bar of 25

Request request(QSizeF size, std::optional<QRectF> anchor,
                PanelPosition position = PanelPosition::belowSelection) {
    Request r;
    r.size = size;
    r.anchor = anchor;
    r.position = position;
    r.visibleFrame = visible;
    r.cursor = QPointF(700, 500);
    return r;
}

// The glass of a window frame.
QRectF glassOf(const QRectF& frame) {
    return frame.adjusted(glassMargin, glassMargin, -glassMargin, -glassMargin);
}

} // namespace

TEST(PanelPlacement, ViewportLimitsFollowTheVisibleFrame) {
    struct Row {
        double height, width, maxHeight, maxWidth;
    };
    for (const Row& row : {Row{1000, 1440, 720, 1424}, Row{300, 800, 320, 784}, Row{500, 1176, 484, 1160}}) {
        const ViewportLimits limits = viewportLimits(QRectF(0, 0, row.width, row.height));
        EXPECT_EQ(limits.maxGlassHeight, row.maxHeight) << row.height;
        EXPECT_EQ(limits.maxGlassWidth, row.maxWidth) << row.width;
    }
}

TEST(PanelPlacement, ScreenHoldingMostOfARectangleEarlierWinsATie) {
    const QList<Screen> screens{{QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 780)},
                                {QRectF(1000, 0, 1000, 800), QRectF(1000, 0, 1000, 760)}};
    EXPECT_EQ(visibleFrame(QRectF(900, 100, 400, 100), screens), QRectF(1000, 0, 1000, 760));
    EXPECT_EQ(visibleFrame(QRectF(800, 100, 400, 100), screens), QRectF(0, 0, 1000, 780)) << "equal overlap";
    EXPECT_EQ(visibleFrame(QRectF(5000, 100, 10, 10), screens), std::nullopt) << "on no screen";
    EXPECT_EQ(visibleFrame(QRectF(0, 0, 10, 10), {}), std::nullopt) << "no screen at all";
}

TEST(PanelPlacement, ClampKeepsInsideTheMarginOrAgainstLeftAndBottom) {
    const QRectF v(0, 0, 1000, 800);
    EXPECT_EQ(clamped(QRectF(-50, -50, 100, 100), v), QRectF(8, 8, 100, 100));
    EXPECT_EQ(clamped(QRectF(950, 750, 100, 100), v), QRectF(892, 692, 100, 100));
    EXPECT_EQ(clamped(QRectF(100, 100, 1200, 900), v), QRectF(8, 8, 1200, 900)) << "too big: left and bottom";
    EXPECT_EQ(clamped(QRectF(300, 300, 100, 100), v), QRectF(300, 300, 100, 100));
}

TEST(PanelPlacement, AnchorConvertsFromTopLeftSpace) {
    EXPECT_EQ(anchorToDesk(QRectF(100, 200, 60, 18), 900), QRectF(100, 682, 60, 18));
}

TEST(PanelPlacement, CandidatesInOrderWithTheirFallbacks) {
    const QSizeF glass(400, 400);
    struct Row {
        const char* name;
        PanelPosition position;
        QRectF anchor;
        QPointF origin;
    };
    const Row rows[] = {
        // Room below: 14 under the selection, 10 to the left of its left edge.
        {"below", PanelPosition::belowSelection, QRectF(300, 600, 200, 20), QPointF(290, 186)},
        // 300 above the bottom with a glass of 400: below does not fit, so right, top level with the top.
        {"right when below does not fit", PanelPosition::belowSelection, QRectF(300, 300, 200, 20),
         QPointF(514, -80)},
        {"beside: right first", PanelPosition::besideSelection, QRectF(300, 600, 200, 20), QPointF(514, 220)},
        // Against the right edge: right does not fit, left is next.
        {"beside: left next", PanelPosition::besideSelection, QRectF(1200, 600, 230, 20), QPointF(786, 220)},
        // Nothing fits (a tall selection filling the screen): below, clamped later.
        {"none fits: below", PanelPosition::belowSelection, QRectF(100, 100, 1300, 700), QPointF(90, -314)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(glassOrigin(row.position, row.anchor, glass, {}, visible), row.origin) << row.name;

    EXPECT_EQ(glassOrigin(PanelPosition::belowSelection, std::nullopt, glass, QPointF(700, 500), visible),
              QPointF(712, 84))
        << "pointer: 12 right, 16 below";
    EXPECT_EQ(glassOrigin(PanelPosition::screenCenter, QRectF(300, 600, 200, 20), glass, {}, visible),
              QPointF(520, 237.5))
        << "centre ignores the selection";
}

// Where nothing tells where the person works (GNOME on Wayland): the top centre of the visible frame
// without an anchor, whatever the pointer says; an anchor still wins.
TEST(PanelPlacement, TheFixedPlaceIsTheTopCentreOfTheScreen) {
    const QSizeF glass(400, 200);
    const QPointF top(visible.center().x() - 200, visible.y() + visible.height() - fixedPlaceTop - 200);
    for (const PanelPosition position : {PanelPosition::belowSelection, PanelPosition::besideSelection})
        EXPECT_EQ(glassOrigin(position, std::nullopt, glass, QPointF(50, 50), visible, true), top);
    EXPECT_EQ(glassOrigin(PanelPosition::belowSelection, QRectF(300, 600, 200, 20), glass, {}, visible, true),
              QPointF(290, 386));
}

// Once the person dragged the panel there, the next one without an anchor opens where they left it (its
// top-left corner; kept on screen), an anchor still winning; elsewhere the dragged place means nothing.
TEST(PanelPlacement, WithoutAnchorTheFixedPlaceIsWhereThePanelWasLastDragged) {
    Request r = request(QSizeF(472, 272), std::nullopt);
    r.fixedPlace = true;
    r.dragged = QPointF(100, 700);
    EXPECT_EQ(glassOf(place(r).frame), QRectF(100, 500, 400, 200));
    r.dragged = QPointF(1400, 700);
    EXPECT_EQ(glassOf(place(r).frame).right(), visible.right() - screenMargin) << "kept on screen";
    r.anchor = QRectF(300, 600, 200, 20);
    EXPECT_EQ(glassOf(place(r).frame), QRectF(290, 386, 400, 200));
    r.anchor.reset();
    r.fixedPlace = false;
    r.dragged = QPointF(100, 700);
    EXPECT_NE(glassOf(place(r).frame).topLeft(), QPointF(100, 500)) << "the pointer decides off GNOME";
}

TEST(PanelPlacement, FirstReportPlacesFullyAndNoCandidateMeansClampedBelow) {
    Request r = request(QSizeF(472, 272), QRectF(300, 600, 200, 20));
    const Decision first = place(r);
    EXPECT_TRUE(first.isFullPlacement);
    EXPECT_EQ(glassOf(first.frame), QRectF(290, 386, 400, 200));

    // Nothing fits: the glass goes below and is clamped, overlapping the selection but on screen.
    r.anchor = QRectF(100, 20, 1300, 840);
    const QRectF glass = glassOf(place(r).frame);
    EXPECT_EQ(glass.y(), 8);
    EXPECT_EQ(glass.x(), 90);
}

TEST(PanelPlacement, GrowingKeepsTheCornerUntilWidthChangeOrClash) {
    Request r = request(QSizeF(472, 272), QRectF(300, 600, 200, 20));
    const Decision first = place(r);
    r.isPlaced = true;
    r.frame = first.frame;
    r.placedFrame = first.frame;

    struct Row {
        const char* name;
        QSizeF size;
        bool full;
    };
    const Row rows[] = {
        {"taller, same width: corner kept", QSizeF(472, 372), false},
        {"width change of exactly 1 kept", QSizeF(473, 272), false},
        {"width change of 1.5 re-placed", QSizeF(473.5, 272), true},
    };
    for (const Row& row : rows) {
        r.size = row.size;
        const Decision d = place(r);
        EXPECT_EQ(d.isFullPlacement, row.full) << row.name;
        if (!row.full) {
            EXPECT_EQ(d.frame.x(), first.frame.x()) << row.name;
            EXPECT_EQ(maxY(d.frame), maxY(first.frame)) << row.name << ": top-left corner kept";
        }
    }
}

TEST(PanelPlacement, ClashThresholdIsSevenAndAHalfAboveTheBottom) {
    // A window whose glass bottom lands at 7.6 or 7.4 above the visible frame's bottom, far from the anchor.
    const QRectF anchor(1000, 800, 50, 20);
    for (const auto& [bottom, clash] : {std::pair{7.6, false}, std::pair{7.4, true}}) {
        Request r = request(QSizeF(472, 300), anchor);
        r.frame = QRectF(100, bottom - glassMargin, 472, 300);
        r.isPlaced = true;
        r.placedFrame = r.frame;
        EXPECT_EQ(clashes(r), clash) << bottom;
        EXPECT_EQ(place(r).isFullPlacement, clash) << bottom;
    }
}

TEST(PanelPlacement, TouchingTheAnchorIsNoClashOverlappingIs) {
    // Glass spans x 136..536 and y 336..536 (desk); the anchor touches its right edge, then overlaps by 1.
    Request r = request(QSizeF(472, 272), std::nullopt);
    r.frame = QRectF(100, 300, 472, 272);
    r.isPlaced = true;
    r.placedFrame = r.frame;
    r.anchor = QRectF(536, 400, 50, 20);
    EXPECT_FALSE(clashes(r));
    r.anchor = QRectF(535, 400, 50, 20);
    EXPECT_TRUE(clashes(r));
    r.position = PanelPosition::screenCenter;
    EXPECT_FALSE(clashes(r)) << "the centre makes no clash test";
}

TEST(PanelPlacement, DraggedPanelKeepsItsCornerAndIsOnlyClamped) {
    Request r = request(QSizeF(472, 272), QRectF(300, 600, 200, 20));
    const Decision first = place(r);
    r.isPlaced = true;
    r.placedFrame = first.frame;
    r.frame = QRectF(1200, 700, 472, 272); // dragged partly off screen
    r.size = QSizeF(600, 272);             // a width change would re-place an undisturbed panel
    const Decision d = place(r);
    EXPECT_FALSE(d.isFullPlacement);
    EXPECT_EQ(glassOf(d.frame).x(), 1440 - 8 - 528);
}

TEST(PanelPlacement, DeskGeometryFlipsAroundThePrimaryHeight) {
    const DeskGeometry desk{900};
    EXPECT_EQ(desk.toDesk(QRectF(10, 20, 100, 50)), QRectF(10, 830, 100, 50));
    EXPECT_EQ(desk.toQt(desk.toDesk(QRectF(10, 20, 100, 50))), QRectF(10, 20, 100, 50));
}
