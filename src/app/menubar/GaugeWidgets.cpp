/*
 * Drives the gauges and the flame as widgets, each with its own frame timer that only triggers
 * repaints. What is drawn is computed in the paint from the environment's clock, so a late or
 * dropped tick changes smoothness but not the pose. Showing a widget restarts its motion and
 * hiding it stops the timer. The host should hand over the environment before the widget is shown,
 * since showEvent reads the clock from it.
 */
#include "menubar/GaugeWidgets.h"

#include "design/SymbolIcon.h"
#include "menubar/GaugeMotion.h"
#include "menubar/Gauges.h"

#include <QPainter>

namespace corvane {

namespace {
constexpr int frameInterval = 16; // at most 60 Hz
}

AnimatedGauge::AnimatedGauge(MotionTiming timing, QWidget* parent) : QWidget(parent), m_timing(timing) {
    m_frame.setInterval(frameInterval);
    connect(&m_frame, &QTimer::timeout, this, &AnimatedGauge::tick);
}

void AnimatedGauge::setFraction(double fraction) {
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // While hidden, only the target is stored; showEvent later animates towards it from 0.
    if (isVisible()) {
        m_shown.animateTo(fraction, m_environment.now(), m_timing);
        m_frame.start();
    }
    update();
}

void AnimatedGauge::setEnvironment(const ThemeEnvironment& environment) {
    m_environment = environment;
    update();
}

double AnimatedGauge::drawnFraction() const {
    // Reduced motion skips the animated value, so a change of that setting takes effect at the
    // next paint even in the middle of a glide.
    return m_environment.reducesMotion ? m_fraction : m_shown.value(m_environment.now());
}

void AnimatedGauge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each appearance grows from empty again.
    m_shown.setImmediately(0);
    m_shown.animateTo(m_fraction, m_environment.now(), m_timing);
    m_frame.start();
}

void AnimatedGauge::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frame.stop();
}

void AnimatedGauge::tick() {
    // The update below still runs after the timer stops, so the last frame draws the final value
    // rather than the one from the tick before.
    if (!m_shown.isAnimating(m_environment.now()) || m_environment.reducesMotion)
        m_frame.stop();
    update();
}

ProgressRing::ProgressRing(double lineWidth, RGBA color, QWidget* parent)
    : AnimatedGauge(GaugeMotion::ring(), parent), m_lineWidth(lineWidth), m_color(color) {}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRing(painter, rect(), drawnFraction(), m_lineWidth, m_color, environment().palette.trackFill);
}

ProgressBar::ProgressBar(QList<RGBA> gradient, double height, QWidget* parent)
    : AnimatedGauge(GaugeMotion::bar(), parent), m_gradient(std::move(gradient)), m_height(height) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(qRound(height));
}

QSize ProgressBar::sizeHint() const {
    return {100, qRound(m_height)};
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Paints with the exact height, while the widget itself has the rounded one, so a fractional
    // height keeps its proportions.
    paintBar(painter, QRectF(0, 0, width(), m_height), drawnFraction(), m_gradient,
             environment().palette.trackFill);
}

FlameIcon::FlameIcon(double pointSize, QWidget* parent) : QWidget(parent), m_pointSize(pointSize) {
    m_frame.setInterval(frameInterval);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FlameIcon::setEnvironment(const ThemeEnvironment& environment) {
    m_environment = environment;
    // Stops a running sway at once when motion is turned off; the update then draws the flame
    // upright, as lean returns 0. A hidden flame is left to showEvent.
    if (!m_environment.animates())
        m_frame.stop();
    else if (isVisible())
        m_frame.start();
    update();
}

QSize FlameIcon::sizeHint() const {
    // Room for the sway: the symbol's square grown by the lean's scale.
    const int side = qCeil(SymbolIcon::side(m_pointSize) * GaugeMotion::flameScale) + 2;
    return {side, side};
}

double FlameIcon::lean() const {
    if (!m_environment.animates())
        return 0;
    return GaugeMotion::flameLean(m_environment.now() - m_shownAt, m_environment.reducesMotion);
}

void FlameIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFlame(painter, rect(), m_pointSize, lean(), m_environment.palette.flameFill);
}

void FlameIcon::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Measuring the sway from this moment makes each appearance begin upright.
    m_shownAt = m_environment.now();
    if (m_environment.animates())
        m_frame.start();
}

void FlameIcon::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frame.stop();
}

} // namespace corvane
