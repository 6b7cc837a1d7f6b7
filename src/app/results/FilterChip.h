#pragma once

#include "results/ShapedLine.h"

#include <QAbstractButton>
#include <QMargins>

namespace corvane {

// A capsule of the change list's family filter: "Toutes 9", "Grammaire 5"… The chip that is on is filled with
// ink. One painted widget: a checkable button named after its text, as large as its label and padding.
// Threads: GUI thread.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QMargins padding{8, 3, 8, 3};

    // `lines`: the list's lines, started in the palette the chip will paint with.
    FilterChip(const QString& text, bool isOn, ShapedLineCache& lines, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RGBA CorvanePalette::*ink() const;

    StyledText runs_;
    bool isOn_;
    std::shared_ptr<const ShapedLine> label_;
};

} // namespace corvane
