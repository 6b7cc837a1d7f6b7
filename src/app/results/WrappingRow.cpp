/*
 * Adapts the wrapping rule of WrappingRows to Qt's layout protocol. The height reported for a
 * width and the final placement both run that rule over the same size hints, so the space reserved
 * matches the rows that setGeometry lays out. The layout owns its items until takeAt hands one
 * over.
 */
#include "results/WrappingRow.h"

#include "results/WrappingRows.h"

#include <QWidget>
#include <cmath>

namespace corvane {

// The geometry methods use the full rectangle and do not read the margins, hence zero here.
WrappingRow::WrappingRow(qreal spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrappingRow::~WrappingRow() {
    qDeleteAll(items_);
}

void WrappingRow::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* WrappingRow::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

// The caller owns the item returned. Null past the end is what stops a loop that empties the
// layout.
QLayoutItem* WrappingRow::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QSizeF> WrappingRow::itemSizes() const {
    QList<QSizeF> sizes;
    sizes.reserve(items_.size());
    for (QLayoutItem* item : items_)
        sizes.append(item->isEmpty() ? QSizeF() : QSizeF(item->sizeHint()));
    return sizes;
}

// Rounded up so that a fractional spacing does not cut the last row: two rows of 20 with a spacing
// of 4.5 need 44.5, so 45.
int WrappingRow::heightForWidth(int width) const {
    return int(std::ceil(WrappingRows::measure(itemSizes(), qreal(width), spacing_).height()));
}

QSize WrappingRow::sizeHint() const {
    return WrappingRows::measure(itemSizes(), std::nullopt, spacing_).toSize();
}

QSize WrappingRow::minimumSize() const {
    // The widest item alone, so that a row never becomes narrower than what it must hold.
    int widest = 0;
    for (QLayoutItem* item : items_)
        widest = std::max(widest, item->sizeHint().width());
    return {widest, 0};
}

void WrappingRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QList<QSizeF> sizes = itemSizes();
    const QList<QPointF> positions = WrappingRows::place(sizes, rect.width(), spacing_);
    for (qsizetype i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(QRect(rect.topLeft() + positions[i].toPoint(), sizes[i].toSize()));
}

} // namespace corvane
