/*
 * Shows the logo tile in a fixed square widget whose whole-number side is the requested side
 * rounded up.
 */
#include "designsystem/LogoTileView.h"

#include "design/CorvaneMark.h"
#include "designsystem/AccessibilityRoles.h"

#include <QPainter>
#include <cmath>

namespace corvane {

LogoTileView::LogoTileView(qreal side, QWidget* parent) : QWidget(parent), m_side(side) {
    const int pixels = int(std::ceil(side));
    setFixedSize(pixels, pixels);
    hideFromAccessibility(this);
}

QSize LogoTileView::sizeHint() const {
    const int pixels = int(std::ceil(m_side));
    return {pixels, pixels};
}

void LogoTileView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted at the unrounded side: for 20.5 the widget is 21 wide and the last half unit stays
    // empty.
    LogoTile::paint(painter, QRectF(0, 0, m_side, m_side));
}

} // namespace corvane
