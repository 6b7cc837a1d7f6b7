#include "designsystem/ShapeShadowEffect.h"

#include <QPainter>

namespace corvane {

ShapeShadowEffect::ShapeShadowEffect(QObject* parent) : QGraphicsEffect(parent) {}

void ShapeShadowEffect::setShadow(const ShadowSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    updateBoundingRect();
    update();
}

void ShapeShadowEffect::setShapeTransform(std::function<QTransform(const QRectF&)> transform) {
    m_transform = std::move(transform);
}

QRectF ShapeShadowEffect::boundingRectFor(const QRectF& rect) const {
    return rect.marginsAdded(GaussianShadow::extent(m_spec.blur, m_spec.offset));
}

void ShapeShadowEffect::draw(QPainter* painter) {
    const QRectF shape = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    if (m_transform)
        painter->setTransform(m_transform(shape), true);
    GaussianShadow::paint(*painter, shape, m_spec);
    painter->restore();
    // The source is drawn from a logical pixmap: drawSource() misplaces a widget rendered into an image of
    // another pixel ratio (its device offset is scaled twice).
    QPoint offset;
    const QPixmap source =
        sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    painter->drawPixmap(offset, source);
}

} // namespace corvane
