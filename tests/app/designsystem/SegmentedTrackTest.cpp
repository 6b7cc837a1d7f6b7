/*
 * Checks a segmented control from its pure geometry up to its rendered pixels. A spec of three
 * segments goes either straight into the layout functions, which need no widget, or into a track
 * that is sized by hand and then asked for its rectangles. Setting the selection moves the plate,
 * by spring or at once, while a click only emits a signal and leaves the selection to the caller.
 * The last test paints two looks in two palettes and compares sampled pixels with colours
 * composited from the palette.
 */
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
    // Each segment's value equals its position, so one number can stand for both: setSelection(2)
    // puts the plate on segmentRects()[2].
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
    // With no radius given the plate takes 0.3 of the height, 30 × 0.3 = 9, and the track adds the
    // inset around it, 9 + 3 = 12, which keeps the two corners concentric.
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::plateRadius(spec), 9);
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::trackRadius(spec), 12);
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::segmentPadding(spec), 13 * 0.85);
    SegmentedTrackSpec given = spec;
    given.height = 32;
    given.plateRadius = 9;
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::plateRadius(given), 9) << "a given radius, not 32 × 0.3";
    EXPECT_DOUBLE_EQ(SegmentedTrackGeometry::trackRadius(given), 12) << "still the plate's plus the inset";

    const QList<qreal> titles{50, 60, 80};
    // Each title gets 11.05 of padding on both sides and the track an inset at both ends: 190 +
    // 66.3 + 6 = 262.3, although 1000 is offered.
    const auto natural = SegmentedTrackGeometry::layout(spec, titles, 1000);
    EXPECT_DOUBLE_EQ(natural.size.width(), 190 + 6 * 13 * 0.85 + 6); // not stretched by the offered width
    EXPECT_DOUBLE_EQ(natural.size.height(), 36);
    EXPECT_EQ(natural.segments[0].topLeft(), QPointF(3, 3));
    EXPECT_DOUBLE_EQ(natural.segments[1].left(), natural.segments[0].right());

    // Filling the width takes the insets off first, 306 − 6 = 300, and gives each of the three
    // segments 100 whatever its title measures.
    const auto shared = SegmentedTrackGeometry::layout(modes(true), titles, 306);
    for (const QRectF& segment : shared.segments)
        EXPECT_DOUBLE_EQ(segment.width(), 100); // no padding; the width offered is shared
    EXPECT_DOUBLE_EQ(shared.size.width(), 306);

    SegmentedTrackSpec floored = spec;
    floored.segmentPadding = 0;
    floored.minimumSegmentWidth = 55;
    const auto narrow = SegmentedTrackGeometry::layout(floored, titles);
    EXPECT_DOUBLE_EQ(narrow.segments[0].width(), 55) << "raised to the floor";
    EXPECT_DOUBLE_EQ(narrow.segments[1].width(), 60) << "wider titles keep their width";
    EXPECT_DOUBLE_EQ(narrow.segments[2].left(), 3 + 55 + 60);
    EXPECT_DOUBLE_EQ(narrow.size.width(), 55 + 60 + 80 + 6);

    SegmentedTrackSpec empty = spec;
    empty.segments.clear();
    // Without segments only the insets remain, 3 on each side both ways; the height of 30 is not
    // counted.
    EXPECT_EQ(SegmentedTrackGeometry::layout(empty, {}).size, QSizeF(6, 6));
}

TEST(SegmentedTrackTest, PlateFollowsTheSelectionWithTheSpringOrAtOnce) {
    for (bool reduce : {false, true}) {
        // The clock stays at 50 throughout; later moments are passed to plateRect instead, so the
        // spring is sampled without waiting.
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
            // At the instant of the change the spring has not moved yet; 0.08 later the plate is
            // under way, and 2 later it rests on its target.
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
    // Points arrive in the track's coordinates and are mapped into the child widget found there. A
    // failed ASSERT leaves only the lambda, not the test, so the count must be asserted before the
    // recorded signals are indexed.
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

    // An unknown value clears the marks rather than keeping segment 1 or falling back to the
    // first.
    track.setSelection(QVariant(7)); // a value no segment has
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(track.isSelected(i));
}

// The track's own look, and the flat one of a caller that gives every option.
struct Look {
    const char* name;
    SegmentedTrackSpec spec;
    QFont::Weight selectedWeight, unselectedWeight;
    // A pointer to a palette member, not a colour, so one look can be read against either palette
    // with ->*.
    RGBA CorvanePalette::*unselectedInk;
};

QList<Look> looks() {
    SegmentedTrackSpec flat = modes();
    flat.titleWeight = QFont::Bold;
    flat.unselectedText = &CorvanePalette::textSecondary;
    flat.plateShadow = false;
    return {{"raised", modes(), QFont::DemiBold, QFont::Medium, &CorvanePalette::textMuted},
            {"flat", flat, QFont::Bold, QFont::Bold, &CorvanePalette::textSecondary}};
}

// The colour farthest from `ground` inside `area`: the fully covered middle of a title's strokes (a fainter
// ink's antialiased edges never reach it).
QColor strongestInk(const QImage& image, const QRectF& area, QColor ground) {
    const qreal dpr = image.devicePixelRatio();
    // The area is in points while pixel() counts device pixels, hence the scaling; the
    // intersection keeps a rect that reaches past the edge from reading outside the image.
    const QRect pixels = QRectF(area.topLeft() * dpr, area.size() * dpr).toRect() & image.rect();
    QColor strongest = ground;
    // Starting below zero, the first pixel is taken even when it equals the ground; an area with
    // no pixels returns the ground itself.
    int farthest = -1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            const int d = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                          std::abs(c.blue() - ground.blue());
            if (d > farthest)
                farthest = d, strongest = c;
        }
    return strongest;
}

TEST(SegmentedTrackTest, RendersTrackPlateAndTitlesInEachLookAndPaletteAndIsAccessible) {
    for (const Look& look : looks()) {
        EXPECT_EQ(SegmentedTrackGeometry::titleFont(look.spec, true).weight(), look.selectedWeight)
            << look.name;
        EXPECT_EQ(SegmentedTrackGeometry::titleFont(look.spec, false).weight(), look.unselectedWeight)
            << look.name;
        EXPECT_EQ(SegmentedTrackGeometry::titleRole(look.spec, true), &CorvanePalette::segmentSelectedText);
        EXPECT_EQ(SegmentedTrackGeometry::titleRole(look.spec, false), look.unselectedInk) << look.name;

        for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(look.name),
                                                             QLatin1String(test::paletteName(*palette)));
            SegmentedTrack track(look.spec);
            track.setEnvironment(test::stillEnvironment(*palette));
            track.setSelection(1);
            track.resize(track.sizeHint());
            const QImage image = test::renderWidget(track, 2, Qt::white);
            const QRectF plate = track.segmentRects()[1];
            // Fills are stacked in paint order, plate over track and then over the white canvas,
            // to get the colour a pixel should end up with.
            const RGBA plateUnder = palette->segmentSelectedFill.over(palette->trackFill);
            // Four points in from the corner is past the rounding: with radius 9 that spot lies
            // about 7.1 from the corner's centre. It is also left of the title, which starts after
            // 11.05 of padding.
            EXPECT_TRUE(near(colourAt(image, plate.topLeft() + QPointF(4, 4)),
                             toQColor(plateUnder.composited(RGBA::white))))
                << name.toStdString();
            const QColor bare = toQColor(palette->trackFill.composited(RGBA::white));
            EXPECT_TRUE(near(colourAt(image, track.segmentRects()[0].topLeft() + QPointF(4, 4)), bare));
            // The plate's soft shadow shows just below it, in the light palette of the raised look only.
            const QColor under = colourAt(image, {plate.center().x(), plate.bottom() + 0.75});
            // 0.75 below the plate still falls inside the 3 wide inset, so only track and shadow
            // can show there; the tolerance of 1 makes a faint shadow count.
            EXPECT_EQ(!near(under, bare, 1), look.spec.plateShadow && !palette->isDark) << name.toStdString();
            const RGBA unselected = (palette->*look.unselectedInk).over(palette->trackFill);
            EXPECT_TRUE(near(strongestInk(image, track.segmentRects()[2], bare),
                             toQColor(unselected.composited(RGBA::white)), 3))
                << name.toStdString();
            const QColor plateColour = toQColor(plateUnder.composited(RGBA::white));
            EXPECT_TRUE(near(strongestInk(image, plate.adjusted(2, 2, -2, -2), plateColour),
                             toQColor(palette->segmentSelectedText.over(plateUnder).composited(RGBA::white)),
                             3))
                << name.toStdString();
            test::keepRender(image, QStringLiteral("segmented-") + name);

            QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&track);
            EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Mode"));
            ASSERT_EQ(a11y->childCount(), 3);
            EXPECT_EQ(a11y->child(1)->text(QAccessible::Name), QStringLiteral("Traduire"));
            EXPECT_TRUE(a11y->child(1)->state().selected);
            EXPECT_FALSE(a11y->child(0)->state().selected);
        }
    }
}

} // namespace
} // namespace corvane
