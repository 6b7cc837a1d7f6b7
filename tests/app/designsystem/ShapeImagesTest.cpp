#include "designsystem/ShapeImages.h"

#include "DesignRender.h"
#include "design/ContinuousCorners.h"
#include "designsystem/InsideStroke.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace {

void roundedCard(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(r, 12), QColor(255, 255, 255, 36));
    strokeInside(p, r, 12, QColor(255, 255, 255, 90));
}

// A shape drawn from its image looks as painted in place, whole or a band of it, at every pixel ratio and
// wherever it falls between device pixels, over a picture or nothing. A tall one (a scroll thumb) is drawn
// in bands of rows.
TEST(ShapeImagesTest, DrawnShapesLookAsPaintedInPlace) {
    const QList<QRectF> shapes{
        {10, 8, 120, 44}, {10.5, 8.25, 96.75, 31.5}, {3, 2, 20, 20}, {140.5, 1.25, 9, 71.5}};
    for (const QRectF& shape : shapes)
        for (qreal dpr : {1.0, 1.5, 2.0})
            for (QPointF shift : {QPointF(0, 0), QPointF(13, 7), QPointF(0.5, 0.25)})
                for (bool overPicture : {false, true})
                    for (bool band : {false, true}) {
                        const std::pair<qreal, qreal> rows{4, 19};
                        auto render = [&](bool kept) {
                            QImage out = test::canvas({160, 80}, dpr, overPicture);
                            QPainter p(&out);
                            p.translate(shift);
                            if (kept) {
                                ShapeImages::paint(p, shape, "card", roundedCard,
                                                   band ? std::optional(rows) : std::nullopt);
                            } else {
                                if (band)
                                    p.setClipRect(QRectF(shape.left(), shape.top() + rows.first,
                                                         shape.width(), rows.second - rows.first));
                                roundedCard(p, shape);
                            }
                            return out;
                        };
                        // Blending a kept image rounds once more than painting in place.
                        EXPECT_LE(test::largestDifference(render(false), render(true)), 2)
                            << "shape " << shape.width() << "x" << shape.height() << " ratio " << dpr
                            << " shift " << shift.x() << "," << shift.y() << (band ? " band" : "")
                            << (overPicture ? " over a picture" : "");
                    }
}

// One image per look, size, ratio and phase: the same shape elsewhere on the same phase reuses it.
TEST(ShapeImagesTest, KeepsOneImagePerLookSizeAndPhase) {
    ShapeImages::clearCache();
    QImage out(QSize(300, 200) * 2, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(2);
    QPainter p(&out);
    ShapeImages::paint(p, {10, 10, 80, 30}, "card", roundedCard);
    ShapeImages::paint(p, {110, 60, 80, 30}, "card", roundedCard);
    ShapeImages::paint(p, {110.5, 100, 80, 30}, "card", roundedCard); // half a point: a whole pixel
    EXPECT_EQ(ShapeImages::cachedCount(), 1);
    ShapeImages::paint(p, {10.25, 10, 80, 30}, "card", roundedCard);
    ShapeImages::paint(p, {10, 10, 80, 31}, "card", roundedCard);
    ShapeImages::paint(p, {10, 10, 80, 30}, "button", roundedCard);
    EXPECT_EQ(ShapeImages::cachedCount(), 4);
}

// A widget painted where its window holds it: the painter's own transform does not show where the widget
// lies, half a device pixel off at ratio 1.5, and the shape still lands where painting in place puts it.
TEST(ShapeImagesTest, ChildWidgetsPlaceTheirShapesOnTheWindowsPixels) {
    class Shape : public QWidget {
    public:
        bool kept = false;
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            if (kept)
                ShapeImages::paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), "card", roundedCard);
            else
                roundedCard(p, QRectF(rect()).adjusted(2, 2, -2, -2));
        }
    };
    for (qreal dpr : {1.0, 1.5, 2.0}) {
        QWidget window;
        window.resize(200, 120);
        auto* shape = new Shape(&window);
        shape->setGeometry(37, 21, 101, 47);
        auto render = [&](bool kept) {
            shape->kept = kept;
            QImage out(QSize(202, 122) * dpr, QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(dpr);
            out.fill(QColor(30, 40, 50));
            window.render(&out, QPoint(1, 1), {}, QWidget::DrawChildren);
            return out;
        };
        EXPECT_LE(test::largestDifference(render(false), render(true)), 2) << "ratio " << dpr;
    }
}

} // namespace
} // namespace corvane
