/*
 * Checks that paintBlurred leaves a shape untouched at radius 0 and spreads its edge at radius 3.
 * Each case draws one block on a transparent image and reads the alpha of single pixels at points
 * given in logical units.
 */
#include "panel/BlurredLayer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A 20 x 10 black block at (10, 10) drawn at pixel ratio 2, blurred by `radius`.
QImage block(double radius) {
    QImage image(QSize(40, 30) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF area(10, 10, 20, 10);
    paintBlurred(painter, area, radius, [&](QPainter& p) { p.fillRect(area, Qt::black); });
    return image;
}

int alphaAt(const QImage& image, QPointF logical) {
    // Points are logical and pixels are physical, hence the factor 2, the ratio set in block():
    // {10.5, 15} reads pixel (21, 30).
    return qAlpha(image.pixel((logical * 2).toPoint()));
}

} // namespace

TEST(BlurredLayer, SpreadsBeyondTheSharpEdgeOnlyWhenBlurred) {
    const QImage sharp = block(0);
    EXPECT_EQ(alphaAt(sharp, {20, 15}), 255);
    EXPECT_EQ(alphaAt(sharp, {8, 15}), 0) << "2 pt outside the edge";

    const QImage blurred = block(3);
    EXPECT_GT(alphaAt(blurred, {20, 15}), 200) << "the middle stays nearly solid";
    EXPECT_GT(alphaAt(blurred, {9, 15}), 10) << "the edge spreads outwards";
    EXPECT_LT(alphaAt(blurred, {10.5, 15}), 200) << "and softens inwards";
    EXPECT_EQ(alphaAt(blurred, {3, 15}), 0) << "within its reach";
}
