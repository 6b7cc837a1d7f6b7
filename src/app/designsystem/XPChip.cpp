/*
 * Measures and paints the experience chip, and wraps it in a widget that keeps its shine moving.
 * The free functions hold no state: size and paint use the same insets, font and text, so a change
 * to the layout of one has to be made in the other. XPChipView stores the points, passes them on
 * with its environment's clock, and asks the window's timeline for another frame from each
 * animated paint.
 */
#include "designsystem/XPChip.h"

#include "design/CorvaneMotion.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/WindowTimeline.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace corvane::XPChip {

namespace {
constexpr qreal starSize = 11;
constexpr qreal textSize = 12;
constexpr qreal gap = 5;
constexpr qreal horizontalInset = 10;
constexpr qreal verticalInset = 5;

QFont textFont() {
    return CorvaneType::font(textSize, QFont::Bold);
}
} // namespace

QString text(qint64 xp, bool isDoubled) {
    return isDoubled ? QCoreApplication::translate("XPChip", "+%1 XP · doublés").arg(xp)
                     : QCoreApplication::translate("XPChip", "+%1 XP").arg(xp);
}

QString accessibleLabel(qint64 xp, bool isDoubled) {
    return isDoubled ? QCoreApplication::translate("XPChip", "%1 points d'expérience, doublés").arg(xp)
                     : QCoreApplication::translate("XPChip", "%1 points d'expérience").arg(xp);
}

// fmod keeps the sign of `now`, so a negative time is shifted up by one period: with 3 s, now = -1
// gives r = -1, then 2, and a phase of 2/3.
double shinePhase(double now) {
    const double period = CorvaneMotion::xpShine;
    const double r = std::fmod(now, period);
    return (r < 0 ? r + period : r) / period;
}

// At phase 0 the line runs from x = -0.6 to -0.1, left of the chip; at phase 1 it runs from 1.4 to
// 1.9, right of it. The jump from the end of a sweep to the next start therefore happens off the
// chip.
std::pair<QPointF, QPointF> shineLine(double phase) {
    return {{2 * phase - 0.6, 0.4}, {2 * phase - 0.1, 0.6}};
}

QSizeF size(qint64 xp, bool isDoubled) {
    const QFontMetricsF metrics(textFont());
    const qreal content = SymbolIcon::side(starSize) + gap + metrics.horizontalAdvance(text(xp, isDoubled));
    const qreal height = std::max(metrics.height(), SymbolIcon::side(starSize));
    return {content + 2 * horizontalInset, height + 2 * verticalInset};
}

void paint(QPainter& painter, const QRectF& rect, qint64 xp, bool isDoubled,
           const ThemeEnvironment& environment, double now) {
    const CorvanePalette& palette = environment.palette;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const qreal radius = rect.height() / 2;
    capsule.addRoundedRect(rect, radius, radius);
    // Intersecting keeps a clip the caller has already set, where replacing it would let the chip
    // paint outside.
    painter.setClipPath(capsule, Qt::IntersectClip);
    painter.fillPath(capsule, toQColor(palette.xpFill));
    if (environment.animates()) {
        const auto [from, to] = shineLine(shinePhase(now));
        auto at = [&](QPointF unit) {
            return QPointF(rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height());
        };
        QLinearGradient band(at(from), at(to));
        band.setColorAt(0, toQColor(palette.xpShine.opacity(0)));
        band.setColorAt(0.5, toQColor(palette.xpShine));
        band.setColorAt(1, toQColor(palette.xpShine.opacity(0)));
        // Padding extends the clear end colours beyond the band, so the rest of the capsule keeps
        // its plain fill.
        band.setSpread(QGradient::PadSpread);
        painter.fillPath(capsule, band);
    }
    const QColor ink = toQColor(palette.xpText);
    const qreal star = SymbolIcon::side(starSize);
    SymbolIcon::paint(painter, u"star", QPointF(rect.left() + horizontalInset + star / 2, rect.center().y()),
                      starSize, QFont::Bold, ink);
    painter.setFont(textFont());
    painter.setPen(ink);
    const QRectF textRect(rect.left() + horizontalInset + star + gap, rect.top(),
                          rect.width() - 2 * horizontalInset - star - gap, rect.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text(xp, isDoubled));
    painter.restore();
}

} // namespace corvane::XPChip

namespace corvane {

XPChipView::XPChipView(qint64 xp, bool isDoubled, QWidget* parent)
    : ThemedWidget(parent), m_xp(xp), m_isDoubled(isDoubled) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    speakAs(this, XPChip::accessibleLabel(xp, isDoubled));
}

void XPChipView::setPoints(qint64 xp, bool isDoubled) {
    if (xp == m_xp && isDoubled == m_isDoubled)
        return;
    m_xp = xp;
    m_isDoubled = isDoubled;
    speakAs(this, XPChip::accessibleLabel(xp, isDoubled));
    // The new text may be wider or narrower, so the layout has to ask for sizeHint again.
    updateGeometry();
    update();
}

QSize XPChipView::sizeHint() const {
    const QSizeF s = XPChip::size(m_xp, m_isDoubled);
    // Rounds up so the text is not cut, but ignores float noise: 24.0000001 stays 24 instead of
    // becoming 25.
    return {int(std::ceil(s.width() - 1e-6)), int(std::ceil(s.height() - 1e-6))};
}

void XPChipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    XPChip::paint(painter, rect(), m_xp, m_isDoubled, environment(), environment().now());
    // Asking from inside the paint ends the loop by itself once the widget is no longer painted or
    // motion is turned off.
    if (environment().animates())
        WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval);
}

} // namespace corvane
