/*
 * Draws the ring, the bar and the flame with a caller's painter, saving its state first and
 * restoring it at the end. The ring and the bar lay their track down first and put the filled part
 * over it, leaving that part out when there is nothing to fill. The flame is a symbol drawn under
 * a transform that depends on the lean.
 */
#include "menubar/Gauges.h"

#include "design/ContinuousCorners.h"
#include "design/Gradients.h"
#include "design/SymbolIcon.h"
#include "menubar/GaugeMotion.h"

#include <QPainter>

namespace corvane {

void paintRing(QPainter& painter, const QRectF& frame, double fraction, double lineWidth, const RGBA& color,
               const RGBA& track) {
    const double side = std::min(frame.width(), frame.height());
    const QRectF square(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    // A stroke is centred on its path, so half of it lies outside: a 40 wide square with a line of
    // 5 gives a circle 35 wide.
    const QRectF circle = square.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen pen(toQColor(track), lineWidth, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawEllipse(circle);
    if (fraction > 0) {
        pen.setColor(toQColor(color));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt angles are in 1/16 degree, counter-clockwise from 3 o'clock.
        const int span = -static_cast<int>(std::lround(fraction * 360 * 16));
        // Starts at 12 o'clock (90°), and the negative span runs clockwise: a fraction of 0.25
        // gives -1440, a quarter turn to 3 o'clock.
        painter.drawArc(circle, 90 * 16, span);
    }
    painter.restore();
}

void paintBar(QPainter& painter, const QRectF& frame, double fraction, const QList<RGBA>& gradient,
              const RGBA& track) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = frame.height() / 2;
    painter.fillPath(continuousRoundedRect(frame, radius), toQColor(track));
    const double width = frame.width() * fraction;
    if (width > 0) {
        const QRectF fill(frame.left(), frame.top(), width, frame.height());
        // The radius may not exceed half the width, or a short fill could not form its ends: 4
        // wide and 8 high uses 2, not 4.
        painter.fillPath(continuousRoundedRect(fill, std::min(radius, width / 2)),
                         horizontalGradient(gradient, fill));
    }
    painter.restore();
}

void paintFlame(QPainter& painter, const QRectF& frame, double pointSize, double lean, const RGBA& color) {
    const double side = SymbolIcon::side(pointSize);
    const QPointF centre = frame.center();
    const QPointF pivot(centre.x(), centre.y() + side / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(pivot);
    painter.rotate(GaugeMotion::flameLeanDegrees * lean);
    const double scale = 1 + (GaugeMotion::flameScale - 1) * lean;
    painter.scale(scale, scale);
    // Moving to the pivot and back around the rotation and scale keeps the symbol's bottom centre
    // in place. At a lean of 0.5 it is turned by -2° and scaled by 1.04.
    painter.translate(-pivot);
    SymbolIcon::paint(painter, u"flame.fill", centre, pointSize, QFont::DemiBold, toQColor(color));
    painter.restore();
}

} // namespace corvane
