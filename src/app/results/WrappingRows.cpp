/*
 * Breaks items into rows in one greedy pass that keeps their order. Measuring and placing both
 * start from that same break, so they agree when given the same sizes, width and spacing.
 */
#include "results/WrappingRows.h"

#include <algorithm>

namespace corvane::WrappingRows {

QList<Row> rows(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing) {
    // One row exists even without items, so last() is valid and measure counts zero gaps instead
    // of minus one.
    QList<Row> result{Row{}};
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        // With a width of 120 and a spacing of 8, items 60, 50 and 40 wide break after the second:
        // 60 + 8 + 50 = 118 fits, 118 + 8 + 40 = 166 does not.
        if (!result.last().indices.isEmpty() && width &&
            *width < result.last().width + spacing + size.width())
            result.append(Row{});
        Row& row = result.last();
        row.width = row.indices.isEmpty() ? size.width() : row.width + spacing + size.width();
        row.height = std::max(row.height, size.height());
        row.indices.append(i);
    }
    return result;
}

QSizeF measure(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing) {
    const QList<Row> built = rows(sizes, width, spacing);
    qreal height = spacing * qreal(built.size() - 1);
    qreal widest = 0;
    for (const Row& row : built) {
        height += row.height;
        widest = std::max(widest, row.width);
    }
    return {width.value_or(widest), height};
}

QList<QPointF> place(const QList<QSizeF>& sizes, qreal width, qreal spacing) {
    QList<QPointF> positions(sizes.size());
    qreal y = 0;
    for (const Row& row : rows(sizes, width, spacing)) {
        qreal x = 0;
        for (qsizetype index : row.indices) {
            positions[index] = {x, y};
            x += sizes[index].width() + spacing;
        }
        y += row.height + spacing;
    }
    return positions;
}

} // namespace corvane::WrappingRows
