/*
 * Checks text whose digits all take the same width, first through the computed character positions
 * and then through a label rendered to an image. The last position doubles as the text's width,
 * and the label's size hint and the place of its ink are held against that width.
 */
#include "designsystem/TabularText.h"

#include "design/CorvaneType.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// The leftmost and rightmost columns with any ink, in device pixels; {-1, -1} for a blank image.
std::pair<int, int> inkColumns(const QImage& image) {
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 60) {
                // Columns run left to right, so the first with ink fixes the left edge while each
                // later one pushes the right edge on. The alpha limit skips faint antialiased
                // pixels.
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return {left, right};
}

TEST(TabularText, DigitsTakeEqualCellsSoTheTextAroundANumberNeverMoves) {
    const QFont font = CorvaneType::font(12.5, QFont::DemiBold);
    const QList<qreal> one = TabularText::positions("1 sur 4", font);
    for (const char* other : {"8 sur 4", "7 sur 9", "0 sur 1"})
        EXPECT_EQ(TabularText::positions(other, font), one) << other;
    // Both texts have four digits in the same places, so they end at the same point.
    EXPECT_EQ(TabularText::positions("11 sur 12", font).last(),
              TabularText::positions("88 sur 80", font).last());
    EXPECT_GT(TabularText::positions("10 sur 12", font).last(), one.last());
    EXPECT_EQ(TabularText::width("42 %", font), TabularText::positions("42 %", font).last());
}

TEST(TabularText, KeepsTheFontsTracking) {
    QFont font = CorvaneType::font(28, QFont::Bold);
    const qreal plain = TabularText::width("120", font);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    // Spacing is added after every character, the last included: three of them at −0.5 make the
    // text 1.5 narrower.
    EXPECT_NEAR(TabularText::width("120", font), plain - 3 * 0.5, 0.01);
}

// A label draws where its alignment puts it, inside its margins, and asks for the tabular width.
TEST(TabularText, LabelFollowsItsAlignmentAndAsksForItsWidth) {
    TabularLabel label(QStringLiteral("5 corrections"));
    label.setFont(CorvaneType::font(13, QFont::DemiBold));
    const int textWidth = int(std::ceil(TabularText::width(label.text(), label.font())));
    EXPECT_GE(label.sizeHint().width(), textWidth);
    // The spare 60 is what the alignment shares out: none before the text at left, half at centre,
    // all at right.
    label.setMinimumWidth(textWidth + 60);
    EXPECT_EQ(label.sizeHint().width(), textWidth + 60) << "never narrower than its minimum";
    label.resize(textWidth + 60, label.sizeHint().height());

    struct Case {
        Qt::Alignment alignment;
        double expectedLeft; // where the text starts, in points
    };
    for (const Case c : {Case{Qt::AlignLeft, 0}, Case{Qt::AlignCenter, 30}, Case{Qt::AlignRight, 60}}) {
        label.setAlignment(c.alignment);
        QImage image(label.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        label.render(&image, {}, {}, QWidget::DrawChildren);
        const auto [left, right] = inkColumns(image);
        ASSERT_GE(left, 0) << int(c.alignment);
        // Columns are device pixels at ratio 2, so they are halved to points; the tolerance leaves
        // room for the blank margin beside a glyph's ink.
        EXPECT_NEAR(left / 2.0, c.expectedLeft, 2.5) << int(c.alignment);
        EXPECT_NEAR((right - left) / 2.0, textWidth, 3) << int(c.alignment);
    }
}

} // namespace
} // namespace corvane
