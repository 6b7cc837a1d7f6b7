/*
 * Builds and animates the shared parts of the onboarding steps: texts, cards, symbol tiles,
 * selectable choices, the step frame and its entrance. Painting looks the theme up at paint time,
 * so these widgets hold roles and sizes but no palette of their own. A selection goes from setOn
 * through moveSelection into an AnimatedValue, which paintEvent samples, asking the window's
 * timeline for another frame while the value moves. The entrance follows the same frame-by-frame
 * pattern as a graphics effect, which draws in place of the widget until it ends.
 */
#include "onboarding/OnboardingPieces.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMotion.h"
#include "design/CorvaneType.h"
#include "design/GaussianBlur.h"
#include "design/SymbolIcon.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/SectionLabel.h"
#include "designsystem/WindowTimeline.h"
#include "kit/onboarding/OnboardingSteps.h"
#include "onboarding/OnboardingLook.h"
#include "results/ResultBody.h"
#include "results/RunText.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace corvane {

namespace {

constexpr double choiceChange = 0.25;
// Room below a glowing choice for its glow (12 of blur, 10 down); the sides share the row's spacing.
constexpr QMargins glowRoom{0, 0, 0, 22};

class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), toQColor(ResultBody::themeOf(this).palette.separator));
    }
};

} // namespace

QColor blend(const RGBA& from, const RGBA& to, double amount) {
    const auto lerp = [amount](double a, double b) { return a + (b - a) * amount; };
    return toQColor(RGBA{lerp(from.red, to.red), lerp(from.green, to.green), lerp(from.blue, to.blue),
                         lerp(from.alpha, to.alpha)});
}

void moveSelection(QWidget* control, AnimatedValue& amount, bool on, double duration,
                   const ThemeEnvironment& environment) {
    // isVisible is also false while an ancestor is hidden, so a choice set while its step is still
    // being built starts at its end value instead of blending in.
    if (environment.reducesMotion || environment.usesStaticBackdrop || !control->isVisible())
        amount.setImmediately(on ? 1 : 0);
    else
        amount.animateTo(on ? 1 : 0, environment.now(),
                         MotionTiming::curve(CorvaneMotion::easeOut, duration));
    setAccessibleSelected(control, on);
    // This repaint starts the blend: the control's paintEvent asks for the frames after it.
    control->update();
}

// Does nothing without a parent, so it has to come after the widget was added to a layout of its
// view.
void adoptTheme(QWidget* widget) {
    if (widget->parentWidget())
        setThemeEnvironment(widget, ResultBody::themeOf(widget->parentWidget()));
}

QWidget* onboardingDivider() {
    return new Divider;
}

RunText* onboardingText(const QString& text, qreal size, QFont::Weight weight, Role colour, qreal tracking,
                        QWidget* parent) {
    QFont font = CorvaneType::font(size, weight);
    // Absolute spacing is in pixels between letters, so a negative value draws them closer; zero
    // leaves the font as CorvaneType made it.
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return new RunText({StyledRun::plain(text)}, font, colour, parent);
}

Card* onboardingCard(qreal radius, QMargins padding, int spacing, QBoxLayout::Direction direction) {
    auto* card =
        new Card({&CorvanePalette::cardFill, &CorvanePalette::cardStroke, 1, radius, padding}, spacing);
    card->stack()->setDirection(direction);
    return card;
}

SymbolTile::SymbolTile(QString symbol, qreal pointSize, QFont::Weight weight, Colour colour, int side,
                       qreal radius, Role fill, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_pointSize(pointSize), m_weight(weight),
      m_colour(colour), m_radius(radius), m_fill(fill) {
    setFixedSize(side, side);
}

void SymbolTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CorvanePalette& palette = ResultBody::themeOf(this).palette;
    const QRectF box = rect();
    if (m_radius < 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(palette.*m_fill));
        painter.drawEllipse(box);
    } else {
        painter.fillPath(continuousRoundedRect(box, m_radius), toQColor(palette.*m_fill));
    }
    // A Role points to a member of the palette and so follows the theme; an RGBA is used as it is
    // under any theme.
    const RGBA colour =
        std::holds_alternative<Role>(m_colour) ? palette.*std::get<Role>(m_colour) : std::get<RGBA>(m_colour);
    SymbolIcon::paint(painter, m_symbol, box.center(), m_pointSize, m_weight, toQColor(colour));
}

ChoiceButton::ChoiceButton(qreal radius, bool glows, QBoxLayout::Direction direction, QWidget* parent)
    : ThemedButton(parent), m_radius(radius), m_glows(glows), m_stack(new QBoxLayout(direction, this)) {
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The margins cut the glow's room out of contentsRect, which the layout, the painted card and
    // the click area all use; the card therefore ends 22 above the widget's bottom edge.
    if (m_glows)
        setContentsMargins(glowRoom);
}

// Lets clicks on the child reach the button. It marks the descendants that exist at the time of
// the call, so a composite child must be filled first.
void ChoiceButton::adopt(QWidget* child) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* inner : child->findChildren<QWidget*>())
        inner->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChoiceButton::setOn(bool on) {
    // Steps call this for unchanged choices too on each refresh; leaving here keeps those calls
    // away from the animation.
    if (on == m_on)
        return;
    m_on = on;
    moveSelection(this, m_onAmount, on, choiceChange, environment());
}

QSize ChoiceButton::sizeHint() const {
    // The layout's hint counts its own margins but not the widget's, so they are added here:
    // content 100 high asks for 122 when the choice glows.
    return m_stack->sizeHint().grownBy(contentsMargins());
}

QSize ChoiceButton::minimumSizeHint() const {
    return m_stack->minimumSize().grownBy(contentsMargins());
}

bool ChoiceButton::hitButton(const QPoint& pos) const {
    // Testing against the painted shape leaves out the glow's room below the card and the cut-off
    // corners.
    return continuousRoundedRect(contentsRect(), m_radius).contains(pos);
}

void ChoiceButton::paintEvent(QPaintEvent*) {
    const ThemeEnvironment& env = environment();
    // One reading of the clock serves the whole frame, so the colours drawn and the decision to
    // ask for another frame agree.
    const double now = env.now();
    const double t = std::clamp(m_onAmount.value(now), 0.0, 1.0);
    const OnboardingLook::Choice off = OnboardingLook::choice(env.palette, false, m_glows);
    const OnboardingLook::Choice on = OnboardingLook::choice(env.palette, true, m_glows);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = contentsRect();
    const QColor shadow = blend(off.shadow, on.shadow, t);
    const QPainterPath card = continuousRoundedRect(shape, m_radius);
    // The glow stays within the width it is given (the row's spacing is narrower than its blur), and only
    // outside the card: under its translucent fill the narrower glow would draw a second panel.
    if (shadow.alpha() > 0) {
        painter.save();
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        painter.setClipPath(outside.subtracted(card));
        // The shadow's shape is drawn in by its blur of 12 on both sides: under a card from 0 to
        // 200 it runs from 12 to 188, and the blur spreads back towards the card's width.
        GaussianShadow::paint(painter, shape.adjusted(12, 0, -12, 0),
                              {m_radius, 12, QPointF(0, 10), shadow, false});
        painter.restore();
    }
    painter.fillPath(card, blend(off.fill, on.fill, t));
    strokeInside(painter, shape, m_radius, blend(off.stroke, on.stroke, t),
                 off.strokeWidth + (on.strokeWidth - off.strokeWidth) * t);
    // Frames are asked for one at a time, so the requests end by themselves once the blend is
    // over.
    if (m_onAmount.isAnimating(now))
        WindowTimeline::of(this)->requestFrame(this);
}

OnboardingStepLayout::OnboardingStepLayout(OnboardingStep step, const QString& title, QWidget* parent)
    : QWidget(parent), m_content(new QVBoxLayout) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(56, 22, 56, 0);
    stack->setSpacing(0);
    // Not every step has a caption; without one the heading moves up into its place.
    if (const auto text = caption(step))
        stack->addWidget(new SectionLabel(*text), 0, Qt::AlignLeft);
    auto* heading = onboardingText(title, 30, QFont::Bold, &CorvanePalette::textPrimary, -0.6);
    heading->setAccessibleName(title);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    addWithTopPadding(stack, heading, 8);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    // The content layout was made without a parent, because the widget's own layout is the outer
    // stack; adding it here makes the stack its owner.
    stack->addLayout(m_content);
    // Takes up the spare height, so the blocks stay together at the top.
    stack->addStretch(1);
}

void OnboardingStepLayout::add(QWidget* block, int topPadding, Qt::Alignment alignment) {
    if (topPadding > 0)
        m_content->addSpacing(topPadding);
    m_content->addWidget(block, 0, alignment);
}

StepInEffect::StepInEffect(QWidget* target, double direction)
    : QGraphicsEffect(target), m_target(target), m_direction(direction) {}

double StepInEffect::progress(double now) const {
    // Stays 0 until draw has set the start time.
    return m_start ? OnboardingLook::stepTiming(m_reducesMotion).progress(now - *m_start) : 0;
}

QRectF StepInEffect::boundingRectFor(const QRectF& rect) const {
    // Room for the slide and the blur on every side, as painting outside this rectangle may be
    // clipped. The blur's part, twice stepBlur, is wider than the 1.5 times the blur that draw
    // pads with.
    const qreal room = CorvaneMotion::stepOffset + 2 * CorvaneMotion::stepBlur;
    return rect.adjusted(-room, -room, room, room);
}

void StepInEffect::draw(QPainter* painter) {
    const ThemeEnvironment& env = ResultBody::themeOf(m_target);
    const double now = env.now();
    if (!m_start) {
        // The entrance starts with its first frame, on the clock of the window that shows it.
        m_start = now;
        // Kept from the first frame, so a change of the setting halfway does not switch the timing
        // of a running entrance.
        m_reducesMotion = env.reducesMotion;
    }
    const double p = progress(now);
    const bool done =
        env.usesStaticBackdrop || OnboardingLook::stepTiming(m_reducesMotion).isFinished(now - *m_start);
    // A finished entrance is drawn at exactly 1, not at the last progress sampled.
    const OnboardingLook::StepIn look = OnboardingLook::stepIn(done ? 1 : p, m_direction, m_reducesMotion);
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    // A default look changes nothing, so the pixmap is drawn directly, without the image
    // conversion and blur below. At zero opacity neither branch draws, but the next frame is still
    // requested.
    if (look == OnboardingLook::StepIn{}) {
        painter->drawPixmap(offset, source);
    } else if (look.opacity > 0) {
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const qreal dpr = source.devicePixelRatio();
        QPointF origin = offset;
        if (look.blur > 0.05) {
            // The blur needs empty space around the image or it would be cut off at the edges. At
            // a blur of 6 and a pixel ratio of 1 the pad is 9 on each side, and the origin moves
            // back by 9 so the content keeps its place.
            const int pad = int(std::ceil(1.5 * look.blur * dpr));
            QImage padded(image.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
            padded.fill(Qt::transparent);
            QPainter(&padded).drawImage(pad, pad, image);
            gaussianBlur(padded, look.blur / 2 * dpr);
            image = padded;
            origin -= QPointF(pad / dpr, pad / dpr);
        }
        image.setDevicePixelRatio(dpr);
        painter->save();
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->drawImage(origin + QPointF(look.offsetX, 0), image);
        painter->restore();
    }
    if (!done && m_target) {
        WindowTimeline::of(m_target)->requestFrame(m_target);
    } else if (m_target) {
        QPointer<QWidget> target = m_target;
        // Removing the effect deletes it, which must not happen inside its own draw, so it waits
        // for the event loop. With the target as context the call is dropped if the widget dies
        // first, and the cast leaves an effect of another kind in place.
        QTimer::singleShot(0, target, [target] {
            if (target && qobject_cast<StepInEffect*>(target->graphicsEffect()))
                target->setGraphicsEffect(nullptr);
        });
    }
}

void stepIn(QWidget* view, double direction) {
    if (ResultBody::themeOf(view).usesStaticBackdrop)
        return;
    // The view owns the effect and deletes the one it had, so a second call starts the entrance
    // again.
    view->setGraphicsEffect(new StepInEffect(view, direction));
}

} // namespace corvane
