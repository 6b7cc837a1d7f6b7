/*
 * Runs the change of pane as two separate halves, an effect on the arriving widget and a picture
 * of the leaving one. Each notes the clock when constructed, works out its look from the elapsed
 * time at every paint, and asks WindowTimeline for another frame until the duration has passed.
 * They move together only if made at the same moment with the same clock.
 */
#include "settings/SectionTransition.h"

#include "design/CorvaneMotion.h"
#include "designsystem/WindowTimeline.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace corvane {

namespace SectionTransition {

double progress(double elapsed) {
    return MotionTiming::curve(CorvaneMotion::easeOut, duration).progress(elapsed);
}

// At progress 0.5 the pane is half opaque and 4 below its place; at 1 it is opaque and in place.
Look arriving(double progress) {
    return {progress, travel * (1 - progress)};
}

Look leaving(double progress) {
    return {1 - progress, travel * progress};
}

} // namespace SectionTransition

namespace {

bool isOver(double start, double now) {
    return now - start >= SectionTransition::duration;
}

} // namespace

// The start time is read through the member, as the parameter has been moved from; m_clock must
// therefore stay declared before m_start.
ArrivingPaneEffect::ArrivingPaneEffect(QWidget* target, std::shared_ptr<const AnimationClock> clock)
    : QGraphicsEffect(target), m_target(target), m_clock(std::move(clock)), m_start(m_clock->now()) {}

SectionTransition::Look ArrivingPaneEffect::look(double now) const {
    return SectionTransition::arriving(SectionTransition::progress(now - m_start));
}

// Extends the bottom by the full travel, since the pane is drawn up to 8 lower and would otherwise
// be cut off.
QRectF ArrivingPaneEffect::boundingRectFor(const QRectF& rect) const {
    return rect.adjusted(0, 0, 0, SectionTransition::travel);
}

void ArrivingPaneEffect::draw(QPainter* painter) {
    const double now = m_clock->now();
    const SectionTransition::Look look = this->look(now);
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setOpacity(painter->opacity() * look.opacity);
    painter->drawPixmap(offset + QPointF(0, look.offsetY), source);
    painter->restore();
    if (!isOver(m_start, now)) {
        WindowTimeline::of(m_target)->requestFrame(m_target);
        return;
    }
    // Over: the pane paints directly again.
    QPointer<QWidget> target = m_target;
    // Removing the effect deletes it, which must not happen inside its own draw, so it waits for
    // the event loop. The cast leaves alone another kind of effect set meanwhile.
    QTimer::singleShot(0, target, [target] {
        if (target && qobject_cast<ArrivingPaneEffect*>(target->graphicsEffect()))
            target->setGraphicsEffect(nullptr);
    });
}

LeavingPane::LeavingPane(const QPixmap& picture, const QRect& geometry,
                         std::shared_ptr<const AnimationClock> clock, QWidget* parent)
    : QWidget(parent), m_picture(picture), m_clock(std::move(clock)), m_start(m_clock->now()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // Made 8 taller than the pane so that the sinking picture still fits.
    setGeometry(geometry.adjusted(0, 0, 0, int(SectionTransition::travel)));
    raise();
    show();
}

SectionTransition::Look LeavingPane::look(double now) const {
    return SectionTransition::leaving(SectionTransition::progress(now - m_start));
}

void LeavingPane::paintEvent(QPaintEvent*) {
    const double now = m_clock->now();
    // The last paint draws nothing; deletion is deferred because the widget is still handling its
    // own paint event.
    if (isOver(m_start, now)) {
        hide();
        deleteLater();
        return;
    }
    const SectionTransition::Look look = this->look(now);
    QPainter painter(this);
    painter.setOpacity(look.opacity);
    painter.drawPixmap(QPointF(0, look.offsetY), m_picture);
    WindowTimeline::of(this)->requestFrame(this);
}

} // namespace corvane
