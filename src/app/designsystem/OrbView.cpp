/*
 * Draws an orb frame for the current state, size and clock, and keeps itself moving by asking for
 * another frame at the end of a paint. The setters drop equal values, then go through changed(),
 * which refits the widget and repaints. That repaint also restarts the motion after a still spell,
 * since a still frame requests no successor.
 */
#include "designsystem/OrbView.h"

#include "designsystem/AccessibilityRoles.h"
#include "designsystem/WindowTimeline.h"
#include "orb/OrbPresets.h"

#include <QPainter>
#include <cmath>

namespace corvane {

OrbView::OrbView(orb::OrbState state, orb::OrbSize size, QWidget* parent)
    : ThemedWidget(parent), state_(state), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    speakAs(this, orb::label(state_));
    // Runs after the members are set, because sizeHint() reads size_ and displaySize_; inside the
    // constructor the call resolves to this class's own version.
    setFixedSize(sizeHint());
}

void OrbView::setState(orb::OrbState state) {
    if (state == state_)
        return;
    state_ = state;
    speakAs(this, orb::label(state_));
    changed();
}

void OrbView::setNominalSize(orb::OrbSize size) {
    if (size == size_)
        return;
    size_ = size;
    changed();
}

void OrbView::setTheme(orb::OrbTheme theme) {
    if (theme == theme_)
        return;
    theme_ = theme;
    changed();
}

void OrbView::setSpeed(double speed) {
    if (speed == speed_)
        return;
    speed_ = speed;
    changed();
}

void OrbView::setPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    changed();
}

void OrbView::setDisplaySize(std::optional<double> side) {
    if (side == displaySize_)
        return;
    displaySize_ = side;
    changed();
}

void OrbView::setFrozenTime(std::optional<double> seconds) {
    if (seconds == frozenTime_)
        return;
    frozenTime_ = seconds;
    changed();
}

double OrbView::side() const {
    return displaySize_.value_or(double(orb::rawValue(size_)));
}

orb::OrbTime OrbView::frameTime() const {
    const ThemeEnvironment& env = environment();
    const bool still = paused_ || env.reducesMotion || env.usesStaticBackdrop;
    // The preset's speed depends on both state and nominal size, so changing either one can change
    // the rate. The frozen time is handed over beside the still flag, and orbTime() settles which
    // applies.
    return orb::orbTime(orb::resolvePreset(state_, size_).speed, speed_, still, frozenTime_, env.now());
}

bool OrbView::paintsDark() const {
    return orb::paintsDark(theme_, environment().palette.isDark);
}

QSize OrbView::sizeHint() const {
    const int s = int(std::ceil(side()));
    return {s, s};
}

void OrbView::changed() {
    // The size is fixed, so a new side takes effect only by fixing it again.
    setFixedSize(sizeHint());
    update();
}

void OrbView::environmentChanged(const ThemeEnvironment&) {
    // Palette and motion settings are read afresh in each paint, so nothing needs storing here.
    update();
}

void OrbView::paintEvent(QPaintEvent*) {
    const orb::ResolvedPreset preset = orb::resolvePreset(state_, size_);
    const orb::OrbTime time = frameTime();
    const double nominal = orb::rawValue(size_);
    const double s = side();
    // Centres the unrounded square in the rounded-up widget: a side of 30.5 in a width of 31
    // starts at 0.25.
    const QRectF square((width() - s) / 2, (height() - s) / 2, s, s);
    QPainter painter(this);
    orb::paintOrbFrame(painter, orb::orbFrame(preset, nominal, time.t), nominal, square, paintsDark());
    // Uses the time read before drawing, so the frame shown and the decision to continue agree.
    if (time.animating)
        WindowTimeline::of(this)->requestFrame(this);
}

} // namespace corvane
