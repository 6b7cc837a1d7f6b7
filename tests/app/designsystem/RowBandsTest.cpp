/*
 * Checks that painting an area in horizontal bands gives exactly the picture that one call gives.
 * Each kind of paint is drawn twice on identical backgrounds, once directly and once through the
 * bands, at several pixel ratios and painter offsets, and the two images are compared. The bands'
 * own geometry is checked on the way, and a second test covers the cases where a single band is
 * enough.
 */
#include "designsystem/RowBands.h"

#include "DesignRender.h"
#include "design/ContinuousCorners.h"
#include "designsystem/InsideStroke.h"

#include <QLinearGradient>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// A paint cut in bands leaves every pixel as one call does, whatever the pixel ratio and wherever the
// painter stands off the device grid; each band holds at most the rows asked for.
TEST(RowBandsTest, BandsPaintTheSamePixelsAsOneCall) {
    // A small translucent picture stretched to a much larger area, so nearly every pixel is
    // interpolated and a band that sampled from a different start would show.
    QImage picture(61, 37, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 60, 120, 180));
    // The fractional edges leave partly covered pixels at the borders, and the height gives
    // several bands even at ratio 1: 390.75 rows at 88 a band make 5.
    const QRectF area(10.25, 6.5, 260, 390.75);
    struct Case {
        const char* name;
        std::function<void(QPainter&)> paint;
    };
    const QList<Case> cases{
        {"translucent fill", [&](QPainter& p) { p.fillRect(area, QColor(255, 255, 255, 40)); }},
        {"rounded fill",
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.fillPath(continuousRoundedRect(area, 16), QColor(20, 30, 200, 90));
         }},
        {"gradient stroke",
         [&](QPainter& p) {
             QLinearGradient gradient(area.topLeft(), area.bottomRight());
             gradient.setColorAt(0, QColor(255, 255, 255, 200));
             gradient.setColorAt(1, QColor(0, 0, 0, 60));
             strokeInside(p, area, 16, gradient);
         }},
        {"scaled picture",
         [&](QPainter& p) {
             p.setOpacity(0.55);
             p.setRenderHint(QPainter::SmoothPixmapTransform);
             p.drawImage(area, picture);
         }},
    };
    for (const Case& c : cases)
        for (qreal dpr : {1.0, 1.5, 2.0})
            for (QPointF shift : {QPointF(0, 0), QPointF(13, 7), QPointF(0.25, 0.5)}) {
                // Both variants start from the same translucent background, so a row painted twice
                // or missed where bands meet changes the blend and shows in the comparison.
                auto render = [&](bool banded) {
                    QImage out(QSize(300, 420) * dpr, QImage::Format_ARGB32_Premultiplied);
                    out.setDevicePixelRatio(dpr);
                    out.fill(QColor(30, 40, 50, 220));
                    QPainter p(&out);
                    p.translate(shift);
                    if (banded) {
                        // The bands follow each other and cover the area, each at most the rows asked.
                        const QList<QRectF> bands = RowBands::bands(p, area);
                        EXPECT_GT(bands.size(), 4);
                        EXPECT_LE(bands.first().top(), area.top());
                        EXPECT_GE(bands.last().bottom(), area.bottom());
                        // Neighbours share their edge exactly, with neither gap nor overlap. The
                        // last band is left out of the height check because it holds only the
                        // remaining rows.
                        for (qsizetype i = 1; i < bands.size(); ++i) {
                            EXPECT_DOUBLE_EQ(bands[i].top(), bands[i - 1].bottom());
                            if (i + 1 < bands.size())
                                EXPECT_NEAR(bands[i].height() * dpr, RowBands::maxRows, 1e-6);
                        }
                        // The callback is not told which band it is in: it issues the whole paint
                        // as in the direct case.
                        RowBands::paint(p, area, [&] { c.paint(p); });
                    } else {
                        c.paint(p);
                    }
                    return out;
                };
                // No tolerance at all: even one level of difference could show as a seam between
                // bands.
                EXPECT_EQ(test::largestDifference(render(false), render(true)), 0)
                    << c.name << " ratio " << dpr << " shift " << shift.x() << "," << shift.y();
            }
}

// Only the painter's transform and the area count here; nothing is painted. 88 rows still fit in
// one band and 89 need a second.
TEST(RowBandsTest, OneBandForShortAreasAndTurnedPainters) {
    QImage out(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    EXPECT_EQ(RowBands::bands(p, QRectF(0, 0, 100, 88)), QList<QRectF>{QRectF(0, 0, 100, 88)});
    EXPECT_EQ(RowBands::bands(p, QRectF(0, 0, 100, 89)).size(), 2);
    // A horizontal cut no longer follows device rows once the painter is turned, so 300 rows,
    // which would make 4 bands upright, stay whole.
    p.rotate(30);
    EXPECT_EQ(RowBands::bands(p, QRectF(0, 0, 100, 300)).size(), 1);
}

} // namespace
} // namespace corvane
