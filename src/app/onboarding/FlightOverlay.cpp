/*
 * Flies a picture across a screen-sized, frameless overlay window. The animation supplies linear
 * progress, eased() bends it, frame() turns it into centre, scale and opacity, and paintEvent()
 * draws the last result stored. The animation's end, the fallback timer and a direct call all meet
 * in land(), where emptying the callback marks the flight as over.
 */
#include "onboarding/FlightOverlay.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace corvane {

namespace {
double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
} // namespace

double FlightOverlay::eased(double t) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.6, 0), QPointF(0.25, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

FlightOverlay::Frame FlightOverlay::frame(double progress, QPointF start, QPointF target) {
    const double p = std::clamp(progress, 0.0, 1.0);
    if (p <= holdUntil)
        return {start, lerp(1, 0.9, p / holdUntil), 1};
    // Restarts the count at the end of the hold: progress 0.61 gives 0.39 / 0.78 = 0.5, so halfway
    // there, at scale 0.465 and opacity 0.5. Both branches give scale 0.9 at holdUntil, so the
    // picture does not jump.
    const double t = (p - holdUntil) / (1 - holdUntil);
    return {QPointF(lerp(start.x(), target.x(), t), lerp(start.y(), target.y(), t)), lerp(0.9, 0.03, t),
            lerp(1, 0, t)};
}

// The widget covers the screen and paints in its own coordinates, so both ends of the flight are
// made relative to the screen's top-left corner.
FlightOverlay::FlightOverlay(const QPixmap& picture, const QRect& windowFrame, const QPoint& iconCentre,
                             const QRect& screen, std::function<void()> onLanded)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      m_picture(picture), m_pictureSize(windowFrame.size()),
      m_start(QPointF(windowFrame.center() - screen.topLeft()) + QPointF(0.5, 0.5)),
      m_target(QPointF(iconCentre - screen.topLeft())), m_frame{m_start, 1, 1},
      m_onLanded(std::move(onLanded)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(screen);

    m_animation.setDuration(durationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_frame = frame(eased(value.toDouble()), m_start, m_target);
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, &FlightOverlay::land);
    // Should the animation never end (a stalled event loop, a suspended timer), the overlay still goes.
    QTimer::singleShot(durationMs * 3, this, &FlightOverlay::land);
}

QPointer<FlightOverlay> FlightOverlay::fly(const QPixmap& picture, const QRect& windowFrame,
                                           const QPoint& iconCentre, const QRect& screen,
                                           std::function<void()> onLanded) {
    auto* overlay = new FlightOverlay(picture, windowFrame, iconCentre, screen, std::move(onLanded));
    overlay->show();
    overlay->m_animation.start();
    return overlay;
}

void FlightOverlay::paintEvent(QPaintEvent*) {
    if (m_frame.opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_frame.opacity);
    // Sized from the window, not the pixmap, whose rect() counts device pixels: at pixel ratio 2
    // the source is twice as wide as the area it fills at scale 1.
    const QSizeF size = QSizeF(m_pictureSize) * m_frame.scale;
    painter.drawPixmap(QRectF(m_frame.centre - QPointF(size.width(), size.height()) / 2, size), m_picture,
                       QRectF(m_picture.rect()));
}

void FlightOverlay::land() {
    // The callback doubles as the mark of a running flight, so fly() must be given a non-empty
    // one.
    if (!m_onLanded)
        return; // already landed
    m_animation.stop();
    // Emptied before anything else can call land() again; the local copy is what runs at the end.
    auto onLanded = std::exchange(m_onLanded, {});
    hide();
    close(); // deletes the overlay
    onLanded();
}

} // namespace corvane
