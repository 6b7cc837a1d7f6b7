/*
 * Checks the flow layout twice: first the pure geometry of WrappingRows, from sizes to rows, total
 * size and positions, then WrappingRow, the layout that applies it to real widgets. A gap of 6 is
 * used throughout, both between items and between rows.
 */
#include "results/WrappingRows.h"

#include "results/WrappingRow.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace corvane {
namespace {

QList<qsizetype> widths(const QList<WrappingRows::Row>& rows) {
    QList<qsizetype> out;
    for (const auto& row : rows)
        out << qsizetype(row.width);
    return out;
}

TEST(WrappingRows, BreaksOnlyWhenTheNextItemWouldEndPastTheWidth) {
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        std::optional<qreal> width;
        QList<qsizetype> rowWidths;
        QSizeF measured;
    };
    // Two 40s take 40 + 6 + 40 = 86; a third would end at 132, past 100, so it wraps. With a width
    // given, the measured width is that width, even around a 150 item; without one it is the row's
    // own. No items still give one row, of width 0.
    const Case cases[] = {
        {"three 40s in 100", {{40, 20}, {40, 24}, {40, 10}}, 100, {86, 40}, {100, 24 + 6 + 10}},
        {"ending exactly at the width stays", {{40, 20}, {40, 20}}, 86, {86}, {86, 20}},
        {"an oversize item sits alone", {{150, 20}}, 100, {150}, {100, 20}},
        {"oversize after others",
         {{40, 10}, {150, 20}, {40, 10}},
         100,
         {40, 150, 40},
         {100, 10 + 20 + 10 + 12}},
        {"no width: one row", {{40, 10}, {50, 12}, {60, 8}}, std::nullopt, {162}, {162, 12}},
        {"no items", {}, std::nullopt, {0}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widths(WrappingRows::rows(c.sizes, c.width, 6)), c.rowWidths) << c.name;
        EXPECT_EQ(WrappingRows::measure(c.sizes, c.width, 6), c.measured) << c.name;
    }
}

TEST(WrappingRows, PlacesRowsLeftAlignedAndItemsTopAligned) {
    EXPECT_EQ(WrappingRows::place({{40, 20}, {40, 24}, {40, 10}}, 100, 6),
              (QList<QPointF>{{0, 0}, {46, 0}, {0, 30}}));
}

TEST(WrappingRow, LaysOutWidgetsAtTheirSizeHints) {
    QWidget host;
    auto* layout = new WrappingRow(6, &host);
    QList<QWidget*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = new QWidget(&host);
        child->setFixedSize(40, 20);
        layout->addWidget(child);
        children << child;
    }
    EXPECT_EQ(layout->heightForWidth(100), 46);
    // The rect's origin shifts each item: the second starts at 10 + 40 + 6 = 56, the third at 5 +
    // 20 + 6 = 31.
    layout->setGeometry(QRect(10, 5, 100, 46));
    EXPECT_EQ(children[1]->geometry(), QRect(56, 5, 40, 20));
    EXPECT_EQ(children[2]->geometry(), QRect(10, 31, 40, 20));
}

} // namespace
} // namespace corvane
