/*
 * Checks how a line of text shrinks to fit its width: first the scale computation alone, then a
 * widget resized to its full, nine-tenths and half width.
 */
#include "designsystem/FittedLine.h"

#include "design/CorvaneType.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(FittedLine, ShrinksToItsMinimumShareThenCuts) {
    const struct {
        // 40 for 100 would need 0.4, so the scale stops at the minimum of 0.85. An empty line,
        // with natural width 0, keeps scale 1.
        double natural, available, scale;
    } cases[] = {{100, 120, 1}, {100, 100, 1}, {100, 90, 0.9}, {100, 85, 0.85}, {100, 40, 0.85}, {0, 10, 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FittedLine::scale(c.natural, c.available, 0.85), c.scale)
            << c.natural << " in " << c.available;

    const QFont font = CorvaneType::font(12.5, QFont::DemiBold);
    FittedLine line(QStringLiteral("2 sur 3 changements acceptés"), font, &CorvanePalette::toneOffText, 0.85);
    const QSize hint = line.sizeHint();
    EXPECT_NEAR(line.minimumSizeHint().width(), hint.width() * 0.85, 1);
    EXPECT_EQ(line.minimumSizeHint().height(), hint.height()) << "one line, whatever the width";
    line.resize(hint);
    EXPECT_DOUBLE_EQ(line.currentScale(), 1);
    EXPECT_DOUBLE_EQ(line.drawnFont().pointSizeF(), font.pointSizeF());
    line.resize(int(hint.width() * 0.9), hint.height());
    // The width was cut to whole pixels, so the scale is only close to 0.9.
    EXPECT_NEAR(line.currentScale(), 0.9, 0.01);
    line.resize(hint.width() / 2, hint.height());
    EXPECT_DOUBLE_EQ(line.drawnFont().pointSizeF(), font.pointSizeF() * 0.85);
    EXPECT_EQ(line.accessibleName(), line.text());
}
