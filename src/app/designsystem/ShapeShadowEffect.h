#pragma once

#include "designsystem/GaussianShadow.h"

#include <QGraphicsEffect>
#include <functional>

namespace corvane {

// The shadow of a widget's rounded shape, drawn outside the widget's own rectangle without changing its
// layout size: Qt lets a graphics effect paint beyond its source's bounds. The shadow comes from
// GaussianShadow's cache. `shapeTransform`, when given, follows a press scale of the shape.
class ShapeShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ShapeShadowEffect(QObject* parent = nullptr);

    void setShadow(const ShadowSpec& spec);
    const ShadowSpec& shadow() const { return m_spec; }
    void setShapeTransform(std::function<QTransform(const QRectF&)> transform);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    ShadowSpec m_spec;
    std::function<QTransform(const QRectF&)> m_transform;
};

} // namespace corvane
