/*
 * Checks the blur, the shadows and the rounded paths by sampling pixels and points at chosen
 * places. The sampled shadows are painted on a transparent canvas, so the alpha that is read back
 * is the shadow's own. Shadow images sit in a cache shared across calls, which one test empties
 * before counting; another uses the whole image as the reference for a shadow assembled from
 * pieces.
 */
#include "designsystem/GaussianShadow.h"

#include "design/ContinuousCorners.h"
#include "design/GaussianBlur.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Takes a size in points and allocates size times ratio pixels, so that painting and sampling use
// the same coordinates at each ratio.
QImage canvas(QSize logical, qreal dpr) {
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// The product is cut to a whole pixel: (100, 156) at ratio 2 reads pixel (200, 312).
int alphaAt(const QImage& image, QPointF logical) {
    const qreal dpr = image.devicePixelRatio();
    return qAlpha(image.pixel(int(logical.x() * dpr), int(logical.y() * dpr)));
}

TEST(GaussianShadowTest, BlurKeepsTheMassAndSpreadsLikeAGaussian) {
    // A square of 21 by 21 pixels at 200 has a mass of 441 × 200 = 88200, so the 1 % tolerance is
    // 882. It sits far enough from the image's borders that the blur does not push mass out.
    QImage dot(101, 101, QImage::Format_Alpha8);
    dot.fill(0);
    for (int y = 40; y <= 60; ++y)
        for (int x = 40; x <= 60; ++x)
            dot.scanLine(y)[x] = 200;
    auto mass = [](const QImage& image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += image.constScanLine(y)[x];
        return sum;
    };
    const qint64 before = mass(dot);
    gaussianBlur(dot, 6.0);
    EXPECT_NEAR(double(mass(dot)), double(before), before * 0.01);
    EXPECT_LT(dot.constScanLine(50)[50], 200);
    EXPECT_GT(dot.constScanLine(50)[50], dot.constScanLine(50)[70]);
    EXPECT_GT(dot.constScanLine(50)[70], 0);           // spread a few sigmas out
    EXPECT_EQ(dot.constScanLine(50)[50 + 10 + 24], 0); // and no further than about four
}

TEST(GaussianShadowTest, OuterShadowShowsOnlyOutsideTheShapeAndFollowsTheOffset) {
    for (qreal dpr : {1.0, 2.0}) {
        QImage image = canvas({200, 200}, dpr);
        QPainter p(&image);
        const QRectF card(50, 50, 100, 100);
        // The card ends at y = 150 and the moved shadow at 162, so 156 lies in between, where the
        // shadow is strong; 44 is 18 above the moved shadow's top at 62, and 190 is 28 below its
        // end.
        GaussianShadow::paint(p, card, {20, 10, {0, 12}, QColor(0, 0, 0, 255), true});
        p.end();
        EXPECT_EQ(alphaAt(image, {100, 100}), 0) << "inside the card, dpr " << dpr;
        EXPECT_EQ(alphaAt(image, {100, 52}), 0);
        EXPECT_GT(alphaAt(image, {100, 156}), 100) << "below, where the offset pushes it";
        EXPECT_LT(alphaAt(image, {100, 44}), alphaAt(image, {100, 156}));
        EXPECT_EQ(alphaAt(image, {100, 190}), 0);
    }
}

TEST(GaussianShadowTest, NegativeOffsetShowsAboveAndAHardShadowHasNoBlur) {
    QImage image = canvas({200, 200}, 2);
    QPainter p(&image);
    // Moved up by 8, the shape covers y from 42 to 142, and the part inside the card is cut: 45
    // falls in the band left above, 41 just over it.
    GaussianShadow::paint(p, QRectF(50, 50, 100, 100), {0, 0, {0, -8}, QColor(0, 0, 0, 255), true});
    p.end();
    EXPECT_EQ(alphaAt(image, {100, 45}), 255); // a sharp band 8 points high above the card
    EXPECT_EQ(alphaAt(image, {100, 41}), 0);
    EXPECT_EQ(alphaAt(image, {100, 100}), 0);
    EXPECT_EQ(alphaAt(image, {100, 155}), 0);
}

TEST(GaussianShadowTest, ImagesAreCachedPerCompleteKey) {
    // The counts below are absolute, so entries left by earlier tests must go first.
    GaussianShadow::clearCache();
    const ShadowSpec spec{12, 9, {0, 6}, QColor(67, 56, 202, 140), false};
    GaussianShadow::image({120, 38}, spec, 2);
    GaussianShadow::image({120, 38}, spec, 2);
    EXPECT_EQ(GaussianShadow::cachedCount(), 1);
    GaussianShadow::image({120, 38}, spec, 1); // the pixel ratio is part of the key
    ShadowSpec other = spec;
    other.color = QColor(0, 0, 0, 140);
    GaussianShadow::image({120, 38}, other, 2);
    // One image for the repeated request, one for ratio 1 and one for the new colour.
    EXPECT_EQ(GaussianShadow::cachedCount(), 3);
    // A fully transparent shadow gives a null image, which callers have to expect.
    EXPECT_TRUE(GaussianShadow::image({120, 38}, {12, 9, {0, 6}, QColor(0, 0, 0, 0), false}, 2).isNull());
}

// A large shape's shadow drawn from the pieces of a small one has the whole image's pixels, cut out of the
// shape or not, with a middle that is translucent or opaque, at any pixel ratio and sub-pixel size; a shape
// without room between its corners has none.
TEST(GaussianShadowTest, PiecesOfASmallShadowMakeTheWholeImage) {
    for (bool outsideOnly : {false, true})
        for (int alpha : {150, 255})
            for (qreal dpr : {1.0, 1.5, 2.0})
                for (QSizeF size : {QSizeF(700, 420), QSizeF(611.5, 380.25)}) {
                    const ShadowSpec spec{22, 24, {0, 14}, QColor(20, 20, 60, alpha), outsideOnly};
                    const std::optional<GaussianShadow::ShadowPieces> pieces =
                        GaussianShadow::pieces(size, spec, dpr);
                    ASSERT_TRUE(pieces);
                    const QImage whole = GaussianShadow::image(size, spec, dpr);
                    // Has ratio 1, so the pieces are placed in device pixels; the expected copy
                    // gets the same ratio.
                    QImage drawn(whole.size(), QImage::Format_ARGB32_Premultiplied);
                    drawn.fill(Qt::transparent);
                    QPainter p(&drawn);
                    GaussianShadow::paintPieces(p, {0, 0}, *pieces);
                    p.end();
                    QImage expected = whole;
                    expected.setDevicePixelRatio(1);
                    EXPECT_EQ(drawn, expected)
                        << "ratio " << dpr << " size " << size.width() << "x" << size.height()
                        << (outsideOnly ? " cut out" : "") << " alpha " << alpha;
                }
    EXPECT_FALSE(GaussianShadow::pieces({120, 80}, {22, 24, {0, 14}, Qt::black, true}, 2));
    EXPECT_FALSE(GaussianShadow::pieces({700, 420}, {22, 24, {0, 14}, Qt::transparent, true}, 2));
}

TEST(GaussianShadowTest, ContinuousCornersStayInsideTheRectAndDegradeToCircles) {
    const QRectF rect(0, 0, 200, 100);
    const QPainterPath path = continuousRoundedRect(rect, 20);
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_FALSE(path.contains(QPointF(1, 1)));                  // the corner is cut
    EXPECT_TRUE(path.contains(QPointF(100, 0.5)));               // the edges are straight
    EXPECT_TRUE(path.contains(QPointF(20 * 0.3, 20 * 0.3 + 2))); // nearer the corner than a circle's arc

    EXPECT_TRUE(continuousRoundedRect(rect, 0).contains(QPointF(0.2, 0.2))); // radius 0: square corners
    // The radius is half the height, so the ends are round: (1.5, 1.5) is about 12 from the end's
    // centre at (10, 10), more than the radius of 10.
    const QPainterPath pill = continuousRoundedRect(QRectF(0, 0, 80, 20), 10);
    EXPECT_EQ(pill.boundingRect(), QRectF(0, 0, 80, 20));
    EXPECT_TRUE(pill.contains(QPointF(10, 10)));
    EXPECT_FALSE(pill.contains(QPointF(1.5, 1.5)));
}

} // namespace
} // namespace corvane
