#pragma once

#include <QLayout>
#include <QList>

namespace corvane {

// A layout that puts its widgets side by side at their size hints and wraps them onto new rows
// (WrappingRows decides where). Used for example chips, filter chips and style chips.
// Threads: GUI thread.
class WrappingRow : public QLayout {
public:
    explicit WrappingRow(qreal spacing, QWidget* parent = nullptr);
    ~WrappingRow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> itemSizes() const;

    qreal spacing_;
    QList<QLayoutItem*> items_;
};

} // namespace corvane
