/*
 * Checks that a size filter drops repeats and the 0 × 0 size, first on its own and then behind a
 * widget's resize events.
 */
#include "designsystem/SizeChange.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SizeChangeTest, DropsOnlyTheZeroSize) {
    SizeChangeFilter filter;
    EXPECT_EQ(filter.observe({120, 40}), QSizeF(120, 40));
    EXPECT_EQ(filter.observe({120, 40}), std::nullopt); // no change
    // Not reported, yet remembered: otherwise the same 120 × 40 coming next would count as no
    // change.
    EXPECT_EQ(filter.observe({0, 0}), std::nullopt);
    EXPECT_EQ(filter.observe({120, 40}), QSizeF(120, 40)); // back from zero: reported again
    EXPECT_EQ(filter.observe({0, 40}), QSizeF(0, 40));
    EXPECT_EQ(filter.observe({40, 0}), QSizeF(40, 0));
}

TEST(SizeChangeTest, ReportsAWidgetsResizes) {
    QWidget window;
    auto* widget = new QWidget(&window);
    // Qt holds back the resize events of a hidden widget, so the window must be shown first.
    window.show();
    QList<QSizeF> seen;
    onSizeChange(widget, [&](QSizeF size) { seen << size; });
    widget->resize(120, 40);
    widget->resize(0, 0);
    widget->resize(120, 40);
    widget->resize(0, 40);
    EXPECT_EQ(seen, (QList<QSizeF>{{120, 40}, {120, 40}, {0, 40}}));
}

} // namespace
} // namespace corvane
