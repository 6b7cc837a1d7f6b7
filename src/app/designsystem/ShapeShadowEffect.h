#pragma once

#include "designsystem/GaussianShadow.h"

#include <QGraphicsEffect>
#include <QPointer>
#include <functional>

namespace corvane {

class ShadowSpill;

// The shadow of a widget's rounded shape, drawn outside the widget's own rectangle without changing its
// layout size: Qt lets a graphics effect paint beyond its source's bounds, but only within the parent's
// rectangle, so what the parents cut is painted by a ShadowSpill in an ancestor with room. The shadow
// comes from GaussianShadow's cache. `shapeTransform`, when given, follows a press scale of the shape.
class ShapeShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // The effect of `target` (its parent, as QObject).
    explicit ShapeShadowEffect(QWidget* target);
    ~ShapeShadowEffect() override;

    void setShadow(const ShadowSpec& spec);
    const ShadowSpec& shadow() const { return m_spec; }
    void setShapeTransform(std::function<QTransform(const QRectF&)> transform);

    QRectF boundingRectFor(const QRectF& rect) const override;
    // What paints the part of the shadow the target's parents cut.
    ShadowSpill* spill() const;

protected:
    void draw(QPainter* painter) override;

private:
    ShadowSpec m_spec;
    std::function<QTransform(const QRectF&)> m_transform;
    QPointer<ShadowSpill> m_spill;
    bool m_transformed = false; // the last frame drew a transformed shape
};

} // namespace corvane
