#include "designsystem/SegmentedTrack.h"

#include "DesignRender.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::near;

SegmentedTrackSpec modes(bool fillsWidth = false) {
    SegmentedTrackSpec spec;
    spec.label = QStringLiteral("Mode");
    spec.segments = {
        {0, QStringLiteral("Corriger")}, {1, QStringLiteral("Traduire")}, {2, QStringLiteral("Reformuler")}};
    spec.height = 30;
    spec.fontSize = 13;
    spec.inset = 3;
    spec.fillsWidth = fillsWidth;
    return spec;
}

TEST(SegmentedTrackTest, GeometryFollowsHeightInsetAndPadding) {
    const SegmentedTrackSpec spec = modes();
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::plateRadius(spec), 9);
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::trackRadius(spec), 12);
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::segmentPadding(spec), 13 * 0.85);
    SegmentedTrackSpec given = spec;
    given.height = 32;
    given.plateRadius = 9;
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::plateRadius(given), 9) << "a given radius, not 32 × 0.3";
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::trackRadius(given), 12) << "still the plate's plus the inset";

    const QList<qreal> titles{50, 60, 80};
    const auto natural = SegmentedTrackGeometry::layout(spec, titles, 1000);
    EXPECT_DOUBLE_EQ(natural.size.width(), 190 + 6 * 13 * 0.85 + 6); // not stretched by the offered width
    EXPECT_DOUBLE_EQ(natural.size.height(), 36);
    EXPECT_EQ(natural.segments[0].topLeft(), QPointF(3, 3));
    EXPECT_DOUBLE_EQ(natural.segments[1].left(), natural.segments[0].right());

    const auto shared = SegmentedTrackGeometry::layout(modes(true), titles, 306);
    for (const QRectF& segment : shared.segments)
        EXPECT_DOUBLE_EQ(segment.width(), 100); // no padding; the width offered is shared
    EXPECT_DOUBLE_EQ(shared.size.width(), 306);

    SegmentedTrackSpec empty = spec;
    empty.segments.clear();
    EXPECT_EQ(SegmentedTrackGeometry::layout(empty, {}).size, QSizeF(6, 6));
}

TEST(SegmentedTrackTest, PlateFollowsTheSelectionWithTheSpringOrAtOnce) {
    for (bool reduce : {false, true}) {
        auto clock = std::make_shared<ManualAnimationClock>(50);
        ThemeEnvironment environment;
        environment.reducesMotion = reduce;
        environment.clock = clock;
        SegmentedTrack track(modes());
        track.setEnvironment(environment);
        track.resize(track.sizeHint());
        EXPECT_FALSE(track.plateRect(50)) << "no value selected: no plate";

        track.setSelection(0);
        const QList<QRectF> segments = track.segmentRects();
        EXPECT_EQ(*track.plateRect(50), segments[0]); // the first plate appears in place
        track.setSelection(2);
        if (reduce) {
            EXPECT_EQ(*track.plateRect(50), segments[2]);
        } else {
            EXPECT_EQ(*track.plateRect(50), segments[0]);
            const QRectF halfway = *track.plateRect(50.08);
            EXPECT_GT(halfway.left(), segments[0].left());
            EXPECT_LT(halfway.left(), segments[2].left());
            EXPECT_EQ(*track.plateRect(52), segments[2]);
        }
    }
}

TEST(SegmentedTrackTest, EveryClickIsReportedAndNothingIsSelectedByTheTrack) {
    SegmentedTrack track(modes());
    track.resize(track.sizeHint());
    track.setSelection(1);
    QSignalSpy clicks(&track, &SegmentedTrack::segmentClicked);
    const QList<QRectF> segments = track.segmentRects();
    auto click = [&](QPoint at) {
        QWidget* target = track.childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&track, at));
    };
    click(segments[1].topLeft().toPoint() + QPoint(1, 1)); // the corner of the frame, not the glyphs
    click(segments[2].center().toPoint());
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 1); // the selected one too
    EXPECT_EQ(clicks[1][0].toInt(), 2);
    EXPECT_EQ(track.selection().toInt(), 1);

    track.setSelection(QVariant(7)); // a value no segment has
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(track.isSelected(i));
}

TEST(SegmentedTrackTest, RendersTrackAndPlateInBothPalettesAndIsAccessible) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        SegmentedTrack track(modes());
        track.setEnvironment(test::stillEnvironment(*palette));
        track.setSelection(1);
        track.resize(track.sizeHint());
        const QImage image = test::renderWidget(track, 2, Qt::white);
        const QRectF plate = track.segmentRects()[1];
        const QColor plateFill =
            toQColor(palette->segmentSelectedFill.over(palette->trackFill).composited(RGBA::white));
        EXPECT_TRUE(near(colourAt(image, plate.topLeft() + QPointF(4, 4)), plateFill))
            << test::paletteName(*palette);
        EXPECT_TRUE(near(colourAt(image, track.segmentRects()[0].topLeft() + QPointF(4, 4)),
                         toQColor(palette->trackFill.composited(RGBA::white))));
        // The plate's soft shadow shows just below it in the light palette only.
        const QColor under = colourAt(image, {plate.center().x(), plate.bottom() + 0.75});
        const QColor bare = toQColor(palette->trackFill.composited(RGBA::white));
        EXPECT_EQ(near(under, bare, 1), palette->isDark) << test::paletteName(*palette);
        test::keepRender(image, QStringLiteral("segmented-%1").arg(test::paletteName(*palette)));

        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&track);
        EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Mode"));
        ASSERT_EQ(a11y->childCount(), 3);
        EXPECT_EQ(a11y->child(1)->text(QAccessible::Name), QStringLiteral("Traduire"));
        EXPECT_TRUE(a11y->child(1)->state().selected);
        EXPECT_FALSE(a11y->child(0)->state().selected);
    }
}

} // namespace
} // namespace corvane
