#include "settings/SectionTransition.h"

#include "design/CorvaneMotion.h"
#include "designsystem/ThemedWidget.h"
#include "designsystem/WindowTimeline.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace corvane {

namespace SectionTransition {

double progress(double elapsed) {
    return MotionTiming::curve(CorvaneMotion::easeOut, duration).progress(elapsed);
}

Look arriving(double progress) {
    return {progress, travel * (1 - progress)};
}

Look leaving(double progress) {
    return {1 - progress, travel * progress};
}

} // namespace SectionTransition

namespace {

double nowFor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* themed = dynamic_cast<const ThemeReceiver*>(w))
            return themed->environment().now();
    return ThemeEnvironment().now();
}

bool isOver(double start, double now) {
    return now - start >= SectionTransition::duration;
}

} // namespace

ArrivingPaneEffect::ArrivingPaneEffect(QWidget* target, double start)
    : QGraphicsEffect(target), m_target(target), m_start(start) {}

SectionTransition::Look ArrivingPaneEffect::look(double now) const {
    return SectionTransition::arriving(SectionTransition::progress(now - m_start));
}

QRectF ArrivingPaneEffect::boundingRectFor(const QRectF& rect) const {
    return rect.adjusted(0, 0, 0, SectionTransition::travel);
}

void ArrivingPaneEffect::draw(QPainter* painter) {
    const double now = nowFor(m_target);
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
    QTimer::singleShot(0, target, [target] {
        if (target && qobject_cast<ArrivingPaneEffect*>(target->graphicsEffect()))
            target->setGraphicsEffect(nullptr);
    });
}

LeavingPane::LeavingPane(const QPixmap& picture, const QRect& geometry, double start, QWidget* parent)
    : QWidget(parent), m_picture(picture), m_start(start) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(geometry.adjusted(0, 0, 0, int(SectionTransition::travel)));
    raise();
    show();
}

SectionTransition::Look LeavingPane::look(double now) const {
    return SectionTransition::leaving(SectionTransition::progress(now - m_start));
}

void LeavingPane::paintEvent(QPaintEvent*) {
    const double now = nowFor(this);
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
