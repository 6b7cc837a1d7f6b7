#pragma once

#include "design/CorvanePalette.h"
#include "results/ChangeRowLayout.h"
#include "results/ReviewedChange.h"
#include "results/ShapedLine.h"

#include <QAbstractButton>
#include <memory>

namespace corvane {

// One row of the wide review's change list: a card with the change line and its caption, beside two tile
// buttons for a pending change ("Ignorer", "Accepter") or the mark of a decided one, named after the
// decision. The row paints its card and texts itself, its geometry from ChangeRowLayout; its lines come laid
// out from the list's cache, and are drawn as laid out. Only the tiles are child widgets.
//
// The row is a checkable button named after its change line (checked for the current change); clicking its
// texts emits clicked(). A tile button emits ignoreClicked() or acceptClicked(). Threads: GUI thread.
class ChangeRow : public QAbstractButton {
    Q_OBJECT
public:
    // `lines`: the list's lines, started in the palette the row will paint with.
    ChangeRow(const ReviewedChange& change, bool isCurrent, ShapedLineCache& lines,
              QWidget* parent = nullptr);
    ~ChangeRow() override;

    qint64 changeId() const { return id_; }
    QString changeLine() const { return plainText(changeRuns_); }
    std::optional<QString> caption() const;
    ChangeRowLayout layoutAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void ignoreClicked();
    void acceptClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    qint64 id_;
    bool isCurrent_;
    StyledText changeRuns_;
    std::optional<StyledText> captionRuns_;
    std::shared_ptr<const ShapedLine> change_;
    std::shared_ptr<const ShapedLine> caption_; // none without a caption
    QWidget* tiles_[2] = {nullptr, nullptr};
    int tileCount_ = 0;
};

} // namespace corvane
