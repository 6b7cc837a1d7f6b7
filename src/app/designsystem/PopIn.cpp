#include "designsystem/PopIn.h"

#include "design/CorvaneMotion.h"
#include "design/GaussianBlur.h"
#include "designsystem/ThemedWidget.h"
#include "designsystem/WindowCut.h"
#include "designsystem/WindowTimeline.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace PopIn {

Look hidden(bool reducesMotion, bool usesStaticBackdrop) {
    if (usesStaticBackdrop)
        return shown;
    if (reducesMotion)
        return {0, 0, 1, 0};
    return {0, CorvaneMotion::popOffset, CorvaneMotion::popScale, CorvaneMotion::popBlur};
}

Look at(double progress, bool reducesMotion, bool usesStaticBackdrop) {
    const Look from = hidden(reducesMotion, usesStaticBackdrop);
    auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return {std::clamp(mix(from.opacity, shown.opacity), 0.0, 1.0), mix(from.offsetY, shown.offsetY),
            mix(from.scale, shown.scale), std::max(0.0, mix(from.blur, shown.blur))};
}

MotionTiming timing(int index, bool reducesMotion) {
    return CorvaneMotion::popIn(index, reducesMotion);
}

} // namespace PopIn

namespace {
const ThemeEnvironment& environmentOf(const QWidget* widget) {
    return nearestEnvironment(widget);
}
} // namespace

PopInEffect::PopInEffect(QWidget* target, int index)
    : QGraphicsEffect(target), m_target(target), m_index(index) {
    target->installEventFilter(this);
    if (target->isVisible())
        start();
}

void PopInEffect::start() {
    if (m_started)
        return;
    m_started = true;
    m_start = environmentOf(m_target).now();
    update();
}

bool PopInEffect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target && event->type() == QEvent::Show)
        start();
    return false;
}

PopIn::Look PopInEffect::look(double now) const {
    const ThemeEnvironment& environment = environmentOf(m_target);
    if (!m_started)
        return PopIn::hidden(environment.reducesMotion, environment.usesStaticBackdrop);
    const double progress = PopIn::timing(m_index, environment.reducesMotion).progress(now - m_start);
    return PopIn::at(progress, environment.reducesMotion, environment.usesStaticBackdrop);
}

bool PopInEffect::isFinished(double now) const {
    const ThemeEnvironment& environment = environmentOf(m_target);
    if (environment.usesStaticBackdrop)
        return true; // a still picture shows the entrance finished
    return m_started && PopIn::timing(m_index, environment.reducesMotion).isFinished(now - m_start);
}

QRectF PopInEffect::boundingRectFor(const QRectF& rect) const {
    // Room for the blur and the lowered start.
    const qreal blur = 1.5 * CorvaneMotion::popBlur;
    return rect.adjusted(-blur, -blur, blur, blur + CorvaneMotion::popOffset);
}

void PopInEffect::draw(QPainter* painter) {
    const double now = environmentOf(m_target).now();
    const PopIn::Look look = this->look(now);
    QPoint offset;
    // Not grabbed while it is transparent (its first frame, and its stagger delay): nothing of it shows.
    const QPixmap source = look == PopIn::shown || look.opacity > 0
                               ? sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad)
                               : QPixmap();
    if (look == PopIn::shown) {
        painter->drawPixmap(offset, source);
    } else if (look.opacity > 0) {
        // The grab is made at the ratio of the surface being painted; padding and blur work on its
        // device pixels (ratio 1) so that the copy is not scaled down, and the ratio is set back at the end.
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const qreal dpr = source.devicePixelRatio();
        image.setDevicePixelRatio(1);
        QImage padded;
        QPointF origin = offset;
        if (look.blur > 0) {
            const int pad = int(std::ceil(1.5 * look.blur * dpr));
            padded = QImage(image.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
            padded.fill(Qt::transparent);
            QPainter p(&padded);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(pad, pad, image);
            p.end();
            gaussianBlur(padded, look.blur / 2 * dpr);
            origin -= QPointF(pad / dpr, pad / dpr);
        } else {
            padded = image;
        }
        padded.setDevicePixelRatio(dpr);
        const QRectF bounds(offset, QSizeF(source.size()) / dpr);
        painter->save();
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->translate(0, look.offsetY);
        painter->translate(bounds.center());
        painter->scale(look.scale, look.scale);
        painter->translate(-bounds.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(origin, padded);
        painter->restore();
    }
    if (m_started && !isFinished(now)) {
        WindowTimeline::of(m_target)->requestFrame(m_target);
    } else if (m_started) {
        // Finished: drop the effect so the widget paints directly again.
        QPointer<QWidget> target = m_target;
        QTimer::singleShot(0, target, [target] {
            if (target && qobject_cast<PopInEffect*>(target->graphicsEffect()))
                target->setGraphicsEffect(nullptr);
        });
    }
}

void popIn(QWidget* widget, int index) {
    // A window cut to its cards shows no alpha: an outer card fading in or growing would show black.
    if (WindowCut::isCut(widget->window()) && WindowCut::isOuterCard(widget))
        return;
    widget->setGraphicsEffect(new PopInEffect(widget, index));
}

} // namespace corvane
