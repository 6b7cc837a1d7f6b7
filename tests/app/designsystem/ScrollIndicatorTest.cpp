/*
 * Checks that the installed scroll bar lies over the content instead of taking room from it, and
 * that it paints a thumb alone. A real scroll area is shown and laid out first; then its geometry,
 * the style's sub-control rectangles and finally the bar's pixels are examined.
 */
#include "designsystem/ScrollIndicator.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// A scrolling area keeps its content's full width, draws a thumb over its edge and nothing else.
TEST(ScrollIndicatorTest, LiesOverTheContentAndDrawsOnlyAThumb) {
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setMinimumHeight(1000);
    area.setWidget(content);
    // Neither background is filled, so the widgets under the bar add no colour of their own.
    area.viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    const QColor thumb(200, 40, 40);
    ScrollIndicator::install(&area, [&] { return thumb; });
    area.resize(200, 100);
    // The bar's visibility and the widths below are settled by layout, which needs the area shown
    // and its events processed.
    area.show();
    QApplication::processEvents();

    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // An ordinary bar would narrow the viewport by its own width; here both keep all 200, and the
    // bar ends on the last column, 199.
    EXPECT_EQ(area.viewport()->width(), 200);
    EXPECT_EQ(content->width(), 200);
    EXPECT_EQ(bar->width(), ScrollIndicator::width);
    EXPECT_EQ(bar->mapTo(&area, QPoint(bar->width() - 1, 0)).x(), 199);

    // The option is filled by hand from the bar's public values, as the bar's own method for it is
    // protected.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.sliderPosition = bar->value();
    for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                     QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast})
        EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
    const QRect slider =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    EXPECT_EQ(slider.top(), 0);
    // The content is 1000 tall in a view of 100, hence the tenth: the minimum length of 24
    // applies.
    EXPECT_EQ(slider.height(), 24); // a tenth of the height would be 10: the thumb keeps a usable length

    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Drawing without the window background leaves pixels transparent wherever the style paints
    // nothing.
    bar->render(&image, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(bar->width() / 2, slider.center().y()), thumb);
    EXPECT_EQ(image.pixelColor(bar->width() / 2, bar->height() - 5).alpha(), 0); // no track, no arrow
}

} // namespace
} // namespace corvane
