#include "designsystem/ShapeShadowEffect.h"

#include "designsystem/ShadowSpill.h"

#include <QPainter>

namespace corvane {

ShapeShadowEffect::ShapeShadowEffect(QWidget* target)
    : QGraphicsEffect(target), m_spill(new ShadowSpill(target, false)) {}

ShapeShadowEffect::~ShapeShadowEffect() {
    delete m_spill;
}

ShadowSpill* ShapeShadowEffect::spill() const {
    return m_spill;
}

void ShapeShadowEffect::setShadow(const ShadowSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    if (m_spill)
        m_spill->setShadow(spec);
    updateBoundingRect();
    update();
}

void ShapeShadowEffect::setShapeTransform(std::function<QTransform(const QRectF&)> transform) {
    m_transform = std::move(transform);
    if (m_spill)
        m_spill->setShapeTransform(m_transform);
}

QRectF ShapeShadowEffect::boundingRectFor(const QRectF& rect) const {
    return rect.marginsAdded(GaussianShadow::extent(m_spec.blur, m_spec.offset));
}

void ShapeShadowEffect::draw(QPainter* painter) {
    const QRectF shape = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    const QTransform transform = m_transform ? m_transform(shape) : QTransform();
    if (m_spill && (m_transformed || !transform.isIdentity()))
        m_spill->update(); // the spilled part follows the press scale
    m_transformed = !transform.isIdentity();
    painter->setTransform(transform, true);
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
