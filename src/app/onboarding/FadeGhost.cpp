#include "onboarding/FadeGhost.h"

#include "designsystem/AccessibilityRoles.h"
#include "designsystem/WindowTimeline.h"
#include "onboarding/OnboardingLook.h"
#include "results/ResultBody.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>

namespace corvane {

FadeGhost* FadeGhost::leave(QWidget* widget, const MotionTiming& timing) {
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent || !widget->isVisible() || widget->size().isEmpty())
        return nullptr;
    // Its own drawing and its children only: no window background behind it, which would show as a slab.
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget->render(&picture, {}, {}, QWidget::DrawChildren);
    auto* ghost = new FadeGhost(parent, std::move(picture), timing);
    ghost->setGeometry(widget->geometry());
    ghost->show();
    return ghost;
}

FadeGhost::FadeGhost(QWidget* parent, QPixmap picture, const MotionTiming& timing)
    : QWidget(parent), m_picture(std::move(picture)), m_timing(timing),
      m_start(ResultBody::themeOf(parent).now()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
}

void FadeGhost::bringIn(QWidget* successor) {
    if (!successor || successor->graphicsEffect())
        return;
    auto* effect = new QGraphicsOpacityEffect(successor);
    effect->setOpacity(1 - opacity());
    successor->setGraphicsEffect(effect);
    m_successors.append(successor);
}

double FadeGhost::opacity() const {
    return OnboardingLook::fadeOut(m_timing, ResultBody::themeOf(this).now() - m_start);
}

void FadeGhost::follow(double opacity) {
    for (const QPointer<QWidget>& successor : std::as_const(m_successors))
        if (successor)
            if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(successor->graphicsEffect()))
                effect->setOpacity(1 - opacity);
}

void FadeGhost::finish() {
    if (m_finished)
        return;
    m_finished = true;
    for (const QPointer<QWidget>& successor : std::as_const(m_successors))
        if (successor && qobject_cast<QGraphicsOpacityEffect*>(successor->graphicsEffect()))
            successor->setGraphicsEffect(nullptr);
    hide();
    deleteLater();
}

void FadeGhost::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Its window (or the part holding it) no longer shows: nothing paints the fade to its end, so it ends
    // here and what it brought in is left fully shown for when the window comes back.
    finish();
}

void FadeGhost::paintEvent(QPaintEvent*) {
    if (m_finished)
        return;
    const double now = ResultBody::themeOf(this).now();
    const double alpha = OnboardingLook::fadeOut(m_timing, now - m_start);
    follow(alpha);
    if (m_timing.isFinished(now - m_start)) {
        // Not from within a paint: the picture and its successors' effects go on the next turn.
        QTimer::singleShot(0, this, &FadeGhost::finish);
        return;
    }
    QPainter painter(this);
    painter.setOpacity(alpha);
    painter.drawPixmap(0, 0, m_picture);
    WindowTimeline::of(this)->requestFrame(this);
}

} // namespace corvane
