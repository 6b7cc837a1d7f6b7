#pragma once

#include "design/CorvanePalette.h"
#include "results/ChangeRowLayout.h"
#include "results/ReviewedChange.h"
#include "results/ShapedLine.h"

#include <QAbstractButton>
#include <array>
#include <memory>

namespace corvane {

// One row of the wide review's change list, a single painted widget: a card with the change line and its
// caption, beside two 24-pt tile buttons for a pending change ("Ignorer", "Accepter") or the mark of a
// decided one, named after the decision. Geometry from ChangeRowLayout; the lines come laid out from the
// list's cache and are drawn as laid out.
//
// The row is a checkable button named after its change line (checked for the current change): a click on
// its texts emits clicked(), a click on a tile button ignoreClicked() or acceptClicked(). Assistive
// technologies see the tiles as the row's children, buttons they can press, or the mark's text.
// Threads: GUI thread.
class ChangeRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Tile {
        const char16_t* symbol;
        RGBA CorvanePalette::*ink;
        RGBA CorvanePalette::*fill;
        QString name;
        bool isButton;
    };

    // `lines`: the list's lines, started in the palette the row will paint with.
    ChangeRow(const ReviewedChange& change, bool isCurrent, ShapedLineCache& lines,
              QWidget* parent = nullptr);

    qint64 changeId() const { return id_; }
    QString changeLine() const { return plainText(changeRuns_); }
    std::optional<QString> caption() const;
    // In reading order: Ignorer and Accepter, or the decision's mark.
    int tileCount() const { return tileCount_; }
    const Tile& tile(int index) const { return tiles_[std::size_t(index)]; }
    // What a click on a tile button does; nothing for a mark.
    void pressTile(int index);
    ChangeRowLayout layoutAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void ignoreClicked();
    void acceptClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    // The tile button under a point, or -1.
    int tileButtonAt(QPointF position) const;

    qint64 id_;
    bool isCurrent_;
    StyledText changeRuns_;
    std::optional<StyledText> captionRuns_;
    std::shared_ptr<const ShapedLine> change_;
    std::shared_ptr<const ShapedLine> caption_; // none without a caption
    std::array<Tile, 2> tiles_{};
    int tileCount_ = 0;
    int pressedTile_ = -1;  // the tile button a press started on
    bool tileDown_ = false; // the press is still over it
};

} // namespace corvane
