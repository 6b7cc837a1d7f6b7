/*
 * Checks the geometry of the mark and of its logo tile as numbers, then draws the tile once and
 * reads single pixels. The mark is described on a square of 100 units, with two rows of five dots
 * and a bar between them. CorvaneMark::geometry scales that square to the shorter side of a target
 * and centres it. The tile test passes the tile's mark square through the same function, so the
 * pixels it reads follow from the geometry.
 */
#include "design/CorvaneMark.h"

#include "app/support/RenderOutput.h"
#include "design/CorvaneBrand.h"
#include "design/CorvaneMetrics.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CorvaneMarkTest, GeometryInSquareAndNonSquareRectangles) {
    struct Case {
        const char* what;
        QRectF target;
        double scale;
        QPointF origin;
    };
    // The scale is the shorter side divided by 100, and the origin shares out what is left over:
    // in a target of 200 × 100 that is (200 - 100) / 2 = 50 on the left.
    const Case cases[] = {
        {"square", {0, 0, 100, 100}, 1, {0, 0}},
        {"wide", {0, 0, 200, 100}, 1, {50, 0}},
        {"tall", {0, 0, 100, 200}, 1, {0, 50}},
        {"offset and scaled", {10, 20, 50, 50}, 0.5, {10, 20}},
    };
    for (const Case& c : cases) {
        const auto g = CorvaneMark::geometry(c.target);
        EXPECT_DOUBLE_EQ(g.scale, c.scale) << c.what;
        EXPECT_EQ(g.origin, c.origin) << c.what;
        for (std::size_t i = 0; i < CorvaneMark::dots.size(); ++i)
            EXPECT_EQ(g.dotCentres[i], c.origin + CorvaneMark::dots[i] * c.scale) << c.what << " dot " << i;
        EXPECT_DOUBLE_EQ(g.dotRadius, 5.6 * c.scale) << c.what;
        EXPECT_DOUBLE_EQ(g.bar.left(), c.origin.x() + 11 * c.scale) << c.what;
        EXPECT_DOUBLE_EQ(g.bar.right(), c.origin.x() + 89 * c.scale) << c.what;
        EXPECT_DOUBLE_EQ(g.bar.top(), c.origin.y() + 47.1 * c.scale) << c.what;
        EXPECT_DOUBLE_EQ(g.bar.bottom(), c.origin.y() + 52.9 * c.scale) << c.what;
    }
    // The square example: first dot spans 14.4...25.6 by 21.4...32.6.
    const QRectF first = CorvaneMark::path({0, 0, 100, 100}).toSubpathPolygons().first().boundingRect();
    EXPECT_NEAR(first.left(), 14.4, 1e-9);
    EXPECT_NEAR(first.right(), 25.6, 1e-9);
    EXPECT_NEAR(first.top(), 21.4, 1e-9);
    EXPECT_NEAR(first.bottom(), 32.6, 1e-9);
    // Wide: the top row sits at x 70, 85, 100, 115, 130.
    const auto wide = CorvaneMark::geometry({0, 0, 200, 100});
    EXPECT_EQ(wide.dotCentres[0], QPointF(70, 27));
    EXPECT_EQ(wide.dotCentres[4], QPointF(130, 27));
    // Tall: rows at y 77 and 123, bar 97.1 to 102.9.
    const auto tall = CorvaneMark::geometry({0, 0, 100, 200});
    EXPECT_EQ(tall.dotCentres[0].y(), 77);
    EXPECT_EQ(tall.dotCentres[9].y(), 123);
}

TEST(CorvaneMarkTest, ZeroSideDrawsNothing) {
    // One side is zero, so the scale is zero and the dots collapse onto the centre of the target:
    // (10, 35) for the first rectangle, (35, 10) for the second.
    for (const QRectF target : {QRectF(10, 10, 0, 50), QRectF(10, 10, 50, 0)}) {
        const auto g = CorvaneMark::geometry(target);
        EXPECT_EQ(g.scale, 0);
        for (const QPointF& c : g.dotCentres)
            EXPECT_EQ(c, target.center());
        EXPECT_TRUE(CorvaneMark::path(target).boundingRect().isEmpty());
    }
}

TEST(CorvaneMarkTest, MarkIsSymmetricAboutItsCentreLine) {
    // Dot i of the upper row faces dot i + 5 of the lower one, and their heights add up to 100, as
    // in 27 + 73.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(CorvaneMark::dots[i].y() + CorvaneMark::dots[i + 5].y(), 100);
    EXPECT_DOUBLE_EQ(CorvaneMark::bar.center().y(), 50);
    EXPECT_DOUBLE_EQ(CorvaneMark::bar.center().x(), 50);
    // A radius of half the bar's height, 5.8 / 2 = 2.9, makes its ends half circles.
    EXPECT_DOUBLE_EQ(CorvaneMark::barRadius, CorvaneMark::bar.height() / 2);
}

TEST(CorvaneMarkTest, LogoTileProportions) {
    const auto small = LogoTile::geometry({0, 0, CorvaneMetrics::logoTile, CorvaneMetrics::logoTile});
    EXPECT_DOUBLE_EQ(small.cornerRadius, 8);
    EXPECT_DOUBLE_EQ(small.markSquare.width(), 16);
    // The dot radius follows the mark square: 5.6 × 16 / 100 = 0.896.
    EXPECT_DOUBLE_EQ(CorvaneMark::geometry(small.markSquare).dotRadius, 0.896);
    const auto large = LogoTile::geometry({0, 0, 64, 64});
    // The radius grows with the tile: 64 × 2 / 7 = 18.2857.
    EXPECT_NEAR(large.cornerRadius, 18.2857142857, 1e-9);
    // Status icon: 18 pt wide, drawn from its origin without centring.
    const QRectF icon = CorvaneMark::statusIconPath(CorvaneMetrics::statusIconSize).boundingRect();
    // The leftmost part is the bar, at 11 units, and the topmost is the upper row of dots, at 27 -
    // 5.6 = 21.4. With 18 points for 100 units, the edges fall at 1.98 and 3.852.
    EXPECT_NEAR(icon.left(), 0.18 * 11, 1e-9);
    EXPECT_NEAR(icon.top(), 0.18 * (27 - 5.6), 1e-9);
}

TEST(CorvaneMarkTest, LogoTileRender) {
    constexpr double side = 64;
    QImage image(int(side * 2), int(side * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block, so painting has ended before the image is saved and
        // read.
        QPainter painter(&image);
        LogoTile::paint(painter, {0, 0, side, side});
    }
    test::keepRender(image, QStringLiteral("design-logo-tile-64"));
    // The corner is outside the rounded tile; the centre of a dot is white, between rows is black tile.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    const auto g = CorvaneMark::geometry(LogoTile::geometry({0, 0, side, side}).markSquare);
    // Geometry is in points and pixel() counts pixels, hence the factor of 2. Index 2 is the
    // middle dot of the upper row.
    const QPoint dot = (g.dotCentres[2] * 2).toPoint();
    EXPECT_EQ(image.pixelColor(dot), QColor(Qt::white));
    // Halfway between the dot's centre and the top of the bar, (27 + 47.1) / 2 = 37.05 units,
    // which is below the dot's lower edge at 32.6 and above the bar.
    const QPoint tile = (QPointF(side / 2, (g.dotCentres[2].y() + g.bar.top()) / 2) * 2).toPoint();
    EXPECT_EQ(image.pixelColor(tile), QColor(Qt::black));
    // The border: the tile's outermost pixel on the left centre is the stroke grey.
    const QColor edge = image.pixelColor(0, int(side));
    EXPECT_NEAR(edge.red(), 0x2B, 3);
    EXPECT_EQ(edge.alpha(), 255);
}

} // namespace
} // namespace corvane
