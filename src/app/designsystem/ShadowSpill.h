#pragma once

#include "designsystem/GaussianShadow.h"

#include <QList>
#include <QPointer>
#include <QRegion>
#include <QTransform>
#include <QWidget>
#include <functional>

namespace corvane {

// The part of a shadow that the widget casting it cannot paint. Qt clips every widget, and the graphics
// effect on it, to its parent's rectangle: the shadow of a button at the end of its row, or of a disc at
// the edge of a card's content, would stop at a hard line. A spill is a transparent, click-through layer
// in the nearest ancestor (the host) whose rectangle holds the whole shadow, stacked just under the
// branch that leads to the casting widget, so it lies over the host's own painting (a card's backdrop)
// and under the widget. It paints the same cached shadow clipped to what the widget's ancestors cut away:
// the two parts meet on whole pixels without a seam. It follows the widget's geometry and visibility.
// The search for a host stops at a window or at an ancestor with a graphics effect (a pop-in grabs only
// its own rectangle). Threads: GUI thread.
class ShadowSpill : public QWidget {
    Q_OBJECT
public:
    // `target` paints the shadow's inner part itself. `targetClips`: whether the target's own rectangle cuts
    // that painting (a shadow drawn in its paintEvent) or not (a graphics effect with room around it).
    // The spill lives in its host; it deletes itself with the target.
    ShadowSpill(QWidget* target, bool targetClips);
    ~ShadowSpill() override;

    void setShadow(const ShadowSpec& spec);
    // The shadow's shape in the target's coordinates; absent: the target's rectangle.
    void setShape(std::function<QRectF()> shape);
    // A transform of the shape (a press scale), given the shape in the painting widget's coordinates.
    void setShapeTransform(std::function<QTransform(const QRectF&)> transform);
    // Places the layer again: call when the shape moved inside the target without a resize.
    void refresh();

    // Where the layer paints, in the host's coordinates: empty when nothing of the shadow is cut.
    QRegion spilledRegion() const { return m_spilled; }
    QWidget* host() const { return parentWidget(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void relayout();

    QPointer<QWidget> m_target;
    bool m_targetClips;
    ShadowSpec m_spec;
    std::function<QRectF()> m_shape;
    std::function<QTransform(const QRectF&)> m_transform;
    QList<QPointer<QWidget>> m_watched;
    QRegion m_spilled;  // host coordinates
    QRectF m_hostShape; // the shape in host coordinates
    bool m_placing = false;
    bool m_relayoutQueued = false;
};

} // namespace corvane
