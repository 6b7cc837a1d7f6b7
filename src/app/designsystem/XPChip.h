#pragma once

#include "designsystem/ThemedWidget.h"

#include <QPointF>
#include <QString>

class QPainter;

namespace corvane {

// The capsule that tells how many experience points were just earned ("+12 XP", "+12 XP · doublés"),
// with a band of light sweeping across it every 3 s while motion is allowed. Read by screen readers as
// one element ("12 points d'expérience").
//
//   ╭──────────────────╮  10 pt left and right, 5 pt top and bottom; star 11 pt bold, 5 pt gap,
//   │ ★  +12 XP        │  text 12 pt bold, both in xpText, on an xpFill capsule; the shine is a slanted
//   ╰──────────────────╯  band (clear → xpShine → clear), half the chip wide, on the clock's phase.
namespace XPChip {

QString text(qint64 xp, bool isDoubled);
QString accessibleLabel(qint64 xp, bool isDoubled);
// Phase of the sweep at `now` (seconds since 2001): (now mod 3) / 3, in 0 ≤ p < 1.
double shinePhase(double now);
// The band's gradient ends in the unit square of the chip (x leading to trailing, y top to bottom).
std::pair<QPointF, QPointF> shineLine(double phase);
QSizeF size(qint64 xp, bool isDoubled);
void paint(QPainter& painter, const QRectF& rect, qint64 xp, bool isDoubled,
           const ThemeEnvironment& environment, double now);

} // namespace XPChip

class XPChipView : public ThemedWidget {
    Q_OBJECT
public:
    XPChipView(qint64 xp, bool isDoubled, QWidget* parent = nullptr);
    void setPoints(qint64 xp, bool isDoubled);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_xp;
    bool m_isDoubled;
};

} // namespace corvane
