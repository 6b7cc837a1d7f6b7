#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace corvane::WrappingRows {

// The line-breaking rule of a row of items that wraps like words: items keep their ideal size and go side
// by side, spaced by `spacing`, until the next one would end past the available width. The test is strict
// (an item ending exactly at the width stays), and an empty row always takes its item, so an item wider
// than the width sits alone and overflows. Pure functions; nothing is cached between passes.

struct Row {
    QList<qsizetype> indices;
    qreal width = 0;
    qreal height = 0;

    bool operator==(const Row&) const = default;
};

// No width: everything on one row.
QList<Row> rows(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing);

// The proposed width when there is one, else the widest row; the rows' heights plus the spacing between them.
QSizeF measure(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing);

// Top-left corner of each item, relative to the bounds' origin: rows left-aligned, items top-aligned.
QList<QPointF> place(const QList<QSizeF>& sizes, qreal width, qreal spacing);

} // namespace corvane::WrappingRows
