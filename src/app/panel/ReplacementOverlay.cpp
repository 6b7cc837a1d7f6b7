/*
 * Plays a short animation over other windows where text was replaced: tinted areas for the
 * arrivals and text ghosts that rise, blur and fade. play() converts the scene to logical
 * coordinates, puts a fresh view in one reused window, and starts an input monitor and an end
 * timer. The view paints from elapsed time and asks for its own next frames. The timer ends the
 * play through stop(), while a key or button press goes through fadeOut().
 */
#include "panel/ReplacementOverlay.h"

#include "design/CorvaneMetrics.h"
#include "design/CorvaneReplacementPalette.h"
#include "design/CorvaneType.h"
#include "designsystem/ThemedWidget.h"
#include "designsystem/WindowTimeline.h"
#include "panel/BlurredLayer.h"
#include "panel/ReplacementTimeline.h"
#include "platform/Compositor.h"
#include "platform/RawInputMonitor.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace corvane {

namespace {

constexpr double interruptedFade = 0.15;

// Draws the scene for the current moment and keeps no animation state, so a late or dropped frame
// does not shift the later ones.
class OverlayView : public ThemedWidget {
public:
    OverlayView(ReplacementScene scene, QPointF origin, double start, QWidget* parent)
        : ThemedWidget(parent), m_scene(std::move(scene)), m_origin(origin), m_start(start) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The start must come from the same clock as the environment's now(); play() reads both
        // from the environment it gives the view.
        const double t = environment().now() - m_start;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(CorvaneReplacementPalette::tint));
        painter.setOpacity(ReplacementTimeline::tintOpacity(t));
        for (const QRectF& arrival : m_scene.arrivals) {
            // Scene rectangles are in desktop coordinates; subtracting the origin, the window's
            // top-left corner, makes them local to the view.
            const QRectF a = arrival.translated(-m_origin);
            // The tint grows only sideways, by the outset on both sides, and keeps the height of
            // the line.
            const QRectF tint(a.center().x() - a.width() / 2 - CorvaneMetrics::replaceTintOutset, a.y(),
                              a.width() + 2 * CorvaneMetrics::replaceTintOutset, a.height());
            painter.drawRoundedRect(tint, CorvaneMetrics::replaceTintRadius,
                                    CorvaneMetrics::replaceTintRadius);
        }
        for (const auto& ghost : m_scene.ghosts) {
            const ReplacementTimeline::GhostState state = ReplacementTimeline::ghost(t, ghost.isDeletion);
            if (state.opacity <= 0)
                continue;
            const QRectF frame = ghost.frame.translated(-m_origin);
            painter.setOpacity(state.opacity);
            // The font is sized from the ghost's frame, so ghosts from lines of different height
            // get different sizes.
            const QFont font = CorvaneType::font(CorvaneMetrics::replaceGhostFontRatio * frame.height());
            // The rise is a share of the frame's height and y grows downwards here, hence the
            // minus sign: a rise of 0.5 on a frame 20 high moves the text up by 10.
            const QRectF place = frame.translated(0, -state.rise * frame.height());
            const double textWidth = QFontMetricsF(font).horizontalAdvance(ghost.text);
            const QRectF text(place.center().x() - textWidth / 2 - 1, place.y(), textWidth + 2,
                              place.height());
            paintBlurred(painter, text, state.blur, [&](QPainter& p) {
                p.setFont(font);
                p.setPen(toQColor(CorvaneReplacementPalette::ghost));
                // The rectangle grows equally on both sides, so the text keeps its centre while
                // small differences in measured width cannot cut it off.
                p.drawText(text.adjusted(-200, 0, 200, 0), Qt::AlignCenter | Qt::TextSingleLine, ghost.text);
            });
        }
        // Frames are requested only until the duration is reached, after which the view stops
        // repainting itself.
        if (t < ReplacementTimeline::duration)
            WindowTimeline::of(this)->requestFrame(this);
    }

private:
    ReplacementScene m_scene;
    QPointF m_origin;
    double m_start;
};

} // namespace

QWidget* makeReplacementOverlayView(ReplacementScene scene, QPointF origin, double start, QWidget* parent) {
    return new OverlayView(std::move(scene), origin, start, parent);
}

// The window lives as long as the controller and is only shown and hidden. Its flags let input and
// focus pass to what lies beneath, so work there can go on during the animation.
ReplacementOverlayController::ReplacementOverlayController(std::shared_ptr<SessionTimer> timer,
                                                           std::shared_ptr<Compositor> compositor,
                                                           QObject* parent)
    : QObject(parent), m_timer(std::move(timer)), m_compositor(std::move(compositor)),
      m_window(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                        Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)),
      m_fade(new QVariantAnimation(this)) {
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setObjectName(QStringLiteral("replacementOverlay"));
    new QVBoxLayout(m_window.get());
    m_window->layout()->setContentsMargins(0, 0, 0, 0);
    m_fade->setDuration(int(interruptedFade * 1000));
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_window->setWindowOpacity(v.toDouble()); });
    // This runs only when the fade reaches its end. Stopping the fade early does not emit
    // finished, which is why stop() hides the window itself.
    connect(m_fade, &QVariantAnimation::finished, this, [this] { m_window->hide(); });
    // A compositor stopping mid-play would leave the overlay's transparent pixels drawn black.
    if (m_compositor)
        connect(m_compositor.get(), &Compositor::runningChanged, this, [this] {
            if (!m_compositor->isRunning())
                stop();
        });
}

// Cancels the pending end callback, which captures this.
ReplacementOverlayController::~ReplacementOverlayController() {
    stop();
}

// Starts the animation and returns true, or returns false with nothing shown. An animation still
// running is ended first in either case, so two never overlap.
bool ReplacementOverlayController::play(const ReplacementScene& deviceScene,
                                        const ThemeEnvironment& environment) {
    stop();
    if (!m_compositor || !m_compositor->isRunning())
        return false; // no alpha over other windows: the animation is skipped
    ReplacementScene scene = deviceScene;
    // The conversion to logical coordinates has to come before the checks, the margin and the
    // bounds, which all work on the converted scene.
    for (auto& ghost : scene.ghosts)
        ghost.frame = RawInputMonitor::toLogical(ghost.frame);
    for (QRectF& arrival : scene.arrivals)
        arrival = RawInputMonitor::toLogical(arrival);
    if (!ReplacementTimeline::isDrawable(scene) || !QGuiApplication::primaryScreen())
        return false;
    // The bounds are widened by the margin so that drawing beyond the frames, such as rising
    // ghosts and the tint's outset, has room in the window.
    const double m = ReplacementTimeline::margin(scene);
    const QRectF bounds = scene.bounds().adjusted(-m, -m, m, m);

    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here before the new view is added.
    if (QLayoutItem* old = m_window->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    auto* view = new OverlayView(scene, bounds.topLeft(), environment.now(), m_window.get());
    setThemeEnvironment(view, environment);
    m_window->layout()->addWidget(view);
    m_window->setGeometry(bounds.toAlignedRect());
    // An earlier fade may have left the window partly or fully transparent.
    m_window->setWindowOpacity(1);
    m_window->show();
    m_isPlaying = true;

    // The monitor exists only while a scene plays, so input at other times causes no work here.
    m_monitor = std::make_unique<RawInputMonitor>();
    connect(m_monitor.get(), &RawInputMonitor::keyPressed, this, &ReplacementOverlayController::fadeOut);
    connect(m_monitor.get(), &RawInputMonitor::buttonPressed, this, &ReplacementOverlayController::fadeOut);
    m_monitor->start();
    m_end = m_timer->schedule(ReplacementTimeline::duration, [this] {
        // The token is dropped first so that stop() does not cancel the timer that is just firing.
        m_end.reset();
        stop();
    });
    return true;
}

// Ends the play at once, without a fade, and can be called in any state, even when nothing plays.
// It also halts a fade in progress, so no late opacity change reaches the next scene.
void ReplacementOverlayController::stop() {
    if (m_end)
        m_end->cancel();
    m_end.reset();
    m_monitor.reset();
    m_fade->stop();
    m_isPlaying = false;
    m_window->hide();
}

// Ends the play early over 0.15 s. Several presses can arrive before the monitor is gone; the
// flag, cleared below, lets only the first one start the fade.
void ReplacementOverlayController::fadeOut() {
    if (!m_isPlaying)
        return;
    // Left running, the end timer could call stop() in the middle of the fade and hide the window
    // abruptly.
    if (m_end)
        m_end->cancel();
    m_end.reset();
    // Deleting the monitor inside its own signal is not safe: let the event loop do it.
    if (m_monitor)
        m_monitor.release()->deleteLater();
    m_isPlaying = false;
    m_fade->start();
}

} // namespace corvane
