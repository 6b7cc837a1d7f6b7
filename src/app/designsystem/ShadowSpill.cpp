#include "designsystem/ShadowSpill.h"

#include "designsystem/AccessibilityRoles.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QScopedValueRollback>

namespace corvane {

ShadowSpill::ShadowSpill(QWidget* target, bool targetClips) : m_target(target), m_targetClips(targetClips) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
    hide();
    connect(target, &QObject::destroyed, this, [this] { delete this; });
    watchAncestors();
}

ShadowSpill::~ShadowSpill() {
    for (const QPointer<QWidget>& w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
}

void ShadowSpill::setShadow(const ShadowSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    relayout();
    update();
}

void ShadowSpill::setShape(std::function<QRectF()> shape) {
    m_shape = std::move(shape);
    relayout();
}

void ShadowSpill::setShapeTransform(std::function<QTransform(const QRectF&)> transform) {
    m_transform = std::move(transform);
    update();
}

void ShadowSpill::refresh() {
    relayout();
}

// The target and every ancestor up to the last possible host: any of their moves, resizes, shows and
// hides can move the shadow or change what cuts it.
void ShadowSpill::watchAncestors() {
    for (const QPointer<QWidget>& w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget* w = m_target; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        if (w != m_target && (w->isWindow() || w->graphicsEffect()))
            break;
    }
}

bool ShadowSpill::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        relayout();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        relayout();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // Qt is walking the children of a window being shown or closed: only the visibility changes now,
        // a new host (if any) is taken once the walk is over.
        if (m_target && parentWidget() && !m_spilled.isEmpty())
            setVisible(m_target->isVisibleTo(parentWidget()));
        if (event->type() == QEvent::Show && !m_relayoutQueued) {
            m_relayoutQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_relayoutQueued = false;
                    relayout();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ShadowSpill::relayout() {
    if (m_placing)
        return;
    const QScopedValueRollback placing(m_placing, true);
    QWidget* target = m_target;
    QWidget* host = target && !target->isWindow() ? target->parentWidget() : nullptr;
    if (!host || m_spec.color.alpha() == 0) {
        m_spilled = {};
        hide();
        return;
    }
    // Walk up with the shadow's reach and what the painting widgets keep of it, in the coordinates of the
    // widget reached, until an ancestor holds the whole reach.
    const QRectF shape = m_shape ? m_shape() : QRectF(target->rect());
    // (A graphics effect's bounding rectangle is this reach.)
    QRect reach = shape.marginsAdded(GaussianShadow::extent(m_spec.blur, m_spec.offset)).toAlignedRect();
    QRegion kept = m_targetClips ? QRegion(target->rect()) : QRegion(reach);
    QWidget* branch = target;
    for (;;) {
        reach.translate(branch->pos());
        kept.translate(branch->pos());
        if (host->rect().contains(reach) || host->isWindow() || host->graphicsEffect() ||
            !host->parentWidget())
            break;
        kept &= host->rect();
        branch = host;
        host = host->parentWidget();
    }
    m_spilled = (QRegion(reach) - kept) & host->rect();
    m_hostShape = shape.translated(target->mapTo(host, QPoint(0, 0)));
    if (m_spilled.isEmpty()) {
        hide();
        return;
    }
    if (parentWidget() != host)
        setParent(host);
    // Taken in while Qt held the host's updates off (a render sends its pending moves that way), the layer
    // can miss their coming back on: follow the host.
    if (!updatesEnabled() && host->updatesEnabled())
        setUpdatesEnabled(true);
    const QObjectList& siblings = host->children(); // in stacking order, bottom first
    if (const qsizetype at = siblings.indexOf(branch); at <= 0 || siblings.at(at - 1) != this)
        stackUnder(branch);
    setGeometry(m_spilled.boundingRect());
    setVisible(target->isVisibleTo(host));
    update();
}

void ShadowSpill::paintEvent(QPaintEvent*) {
    if (!m_target || m_spilled.isEmpty())
        return;
    QPainter painter(this);
    painter.translate(-pos()); // host coordinates
    painter.setClipRegion(m_spilled);
    if (m_transform)
        painter.setTransform(m_transform(m_hostShape), true);
    GaussianShadow::paint(painter, m_hostShape, m_spec);
}

} // namespace corvane
