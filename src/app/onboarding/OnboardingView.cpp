/*
 * Assembles the onboarding card: a glass surface over a turning glow, with the close dots at the
 * top, one step view in the middle and a navigation footer below. The model holds the state.
 * Navigation clicks go to it, its stepChanged signal makes showStep replace the step view, and its
 * other connected signals make refreshFooter copy the title, hint and enabled state into the
 * footer. The last step is the exception, since its primary button calls the finish callback
 * instead of advancing. The constructor must create the footer before its first showStep, which
 * ends by refreshing it.
 */
#include "onboarding/OnboardingView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMetrics.h"
#include "design/CorvaneMotion.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/GlowHalo.h"
#include "designsystem/TabularText.h"
#include "kit/onboarding/OnboardingModel.h"
#include "onboarding/FadeGhost.h"
#include "onboarding/OnboardingAccessStep.h"
#include "onboarding/OnboardingDownloadStep.h"
#include "onboarding/OnboardingLanguagesStep.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingPieces.h"
#include "onboarding/OnboardingRhythmStep.h"
#include "onboarding/OnboardingSharingStep.h"
#include "onboarding/OnboardingWelcomeStep.h"
#include "results/RunText.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

namespace {

constexpr double dot = CorvaneMetrics::trafficLightDiameter;
constexpr double pitch = CorvaneMetrics::trafficLightPitch;
constexpr double closeRoom = 4; // clicks count this far around the close dot
constexpr int shadowRoom = 16;  // around the primary button, for its shadow

} // namespace

StepIndicator::StepIndicator(QWidget* parent) : ThemedWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The total width depends on the step's capsules, so the layout is told to ask for the size hint
// again; a repaint alone would keep the old width.
void StepIndicator::setStep(OnboardingStep step) {
    m_step = step;
    setAccessibleName(OnboardingLook::indicatorLabel(step));
    updateGeometry();
    update();
}

// Each capsule adds its width and a gap of 6, and the gap after the last one is taken off: widths
// of 8, 24 and 8 give 14 + 30 + 14 - 6 = 52. This relies on at least one capsule.
QSize StepIndicator::sizeHint() const {
    double width = 0;
    for (const auto& capsule : OnboardingLook::indicator(m_step))
        width += capsule.width + 6;
    return {int(width - 6), 8};
}

void StepIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Walks the capsules with the same gap of 6 as sizeHint; the two must agree or the last
    // capsule is cut off.
    double x = 0;
    for (const auto& capsule : OnboardingLook::indicator(m_step)) {
        painter.setBrush(
            toQColor(capsule.isReached ? environment().palette.accent : CorvaneOnboardingPalette::dotOff));
        painter.drawRoundedRect(QRectF(x, 0, capsule.width, 8), 4, 4);
        x += capsule.width + 6;
    }
}

CloseDots::CloseDots(QWidget* parent) : ThemedButton(parent) {
    // Without tracking, move events arrive only while a mouse button is held, and the hover look
    // would not appear.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Fermer"));
    setToolTip(QStringLiteral("Fermer"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

// Three dots span two pitches plus one diameter, with the click margin on both sides. A dot of 12
// and a pitch of 20 would give 4 + 12 + 40 + 4 = 60 by 20.
QSize CloseDots::sizeHint() const {
    return {int(closeRoom + dot + 2 * pitch + closeRoom), int(dot + 2 * closeRoom)};
}

QPointF CloseDots::closeCentre() const {
    return {closeRoom + dot / 2, closeRoom + dot / 2};
}

// Limits clicks to a circle around the first dot, so the other two are only decoration. With a dot
// of 12 the circle's radius is 6 + 4 = 10. The hover test uses this method too, so the highlight
// matches the clickable area.
bool CloseDots::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - closeCentre();
    return std::hypot(d.x(), d.y()) <= dot / 2 + closeRoom;
}

void CloseDots::mouseMoveEvent(QMouseEvent* event) {
    const bool hovering = hitButton(event->position().toPoint());
    // Repaints only when the pointer crosses the circle's edge, not on each move inside it.
    if (hovering != m_hovering) {
        m_hovering = hovering;
        update();
    }
    ThemedButton::mouseMoveEvent(event);
}

// No move event comes once the pointer is outside the widget, so the hover state has to be cleared
// here or the cross would stay.
void CloseDots::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    ThemedButton::leaveEvent(event);
}

void CloseDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const bool hovered = i == 0 && m_hovering;
        painter.setBrush(toQColor(hovered ? CorvaneOnboardingPalette::trafficLightHover
                                          : CorvaneOnboardingPalette::trafficLight));
        const QPointF centre = closeCentre() + QPointF(i * pitch, 0);
        painter.drawEllipse(centre, dot / 2, dot / 2);
    }
    // Drawn after the dots so that the cross lies on top of the first one.
    if (m_hovering)
        SymbolIcon::paint(painter, u"xmark", closeCentre(), 7, QFont::ExtraBold,
                          toQColor(environment().palette.textPrimary));
}

OnboardingPrimaryButton::OnboardingPrimaryButton(const ActionButtonSpec& spec, QWidget* parent)
    : PrimaryActionButton(spec, parent) {}

QSize OnboardingPrimaryButton::sizeHint() const {
    // As wide as the plain title's button, plus what the tabular digits add to the title.
    const QSize plain = PrimaryActionButton::sizeHint();
    const QFont font = titleFont();
    // Rounded up so that a fraction of a pixel does not clip the title, and floored at zero so the
    // button never gets narrower than the plain one: 3.2 extra becomes 4, and -1 becomes 0.
    const qreal extra =
        TabularText::width(spec().title, font) - QFontMetricsF(font).horizontalAdvance(spec().title);
    return {plain.width() + int(std::ceil(std::max(0.0, extra))), plain.height()};
}

// Draws the title with the same font and tabular digits that sizeHint measured, so the text fits
// the width reserved for it.
void OnboardingPrimaryButton::paintLabel(QPainter& painter) {
    const CorvanePalette& palette = environment().palette;
    const QRectF bounds = rect();
    painter.fillPath(continuousRoundedRect(bounds, spec().radius),
                     ActionButton::primaryGradient(palette, bounds));
    painter.setPen(toQColor(palette.primaryButtonText));
    TabularText::draw(painter, bounds, Qt::AlignCenter, spec().title, titleFont());
}

// The inputs are moved into the member, so everything below must read m_inputs and not the
// parameter.
OnboardingView::OnboardingView(OnboardingModel& model, Inputs inputs, QWidget* parent)
    : ThemedWidget(parent), m_model(model), m_inputs(std::move(inputs)) {
    const QSizeF card = CorvaneMetrics::onboardingSize;
    const double margin = CorvaneMetrics::onboardingGlowMargin;
    // The widget is larger than the visible card by the glow margin on each side: with a margin of
    // 40, a card 700 wide would need 780.
    setFixedSize((card + QSizeF(2 * margin, 2 * margin)).toSize());
    const QRectF cardRect(QPointF(margin, margin), card);

    // The glow turns behind the card, inset from its edges, spreading into the margin.
    const GlowHaloStyle halo{
        34, CorvaneMetrics::onboardingGlowBlur, CorvaneMotion::onboardingGlowRevolution, {}};
    // Created before the glass card because later siblings stack on top; swapping the two would
    // put the glow over the card.
    auto* glow = new GlowHaloView(halo, this);
    const double inset = CorvaneMetrics::onboardingGlowInset;
    const double spread = GlowHalo::spread(halo);
    // Pulls each edge in by the inset, then pushes it out by the spread. An inset of 10 and a
    // spread of 50 would leave the widget 40 beyond the card on each side.
    glow->setGeometry(
        cardRect.adjusted(inset - spread, inset - spread, spread - inset, spread - inset).toRect());

    const GlassStyle glass{CorvaneMetrics::onboardingRadius, 36, 26, {}};
    auto* surface = new GlassCard(glass, this);
    m_surface = surface;
    surface->setCompositorRunning(m_inputs.compositorRunning);
    // The surface widget also covers the room drawn around the glass, while the content below is
    // fixed to the size of the card itself.
    const QMarginsF room = GlassSurface::outset(glass);
    surface->setGeometry(cardRect.marginsAdded(room).toRect());
    auto* content = new QWidget;
    surface->setContent(content);
    content->setFixedSize(card.toSize());

    auto* stack = vbox(0);
    content->setLayout(stack);
    auto* closeRow = hbox(8);
    // The dots' widget carries its click margin inside it, so that margin is subtracted here: 18 -
    // 4 = 14 on the left, and the first dot still starts at 18.
    closeRow->setContentsMargins(int(18 - closeRoom), int(16 - closeRoom), 18, 0);
    m_close = new CloseDots;
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.actions.close)
            m_inputs.actions.close();
    });
    closeRow->addWidget(m_close);
    closeRow->addStretch(1);
    stack->addLayout(closeRow);

    m_stepArea = vbox(0);
    // The stretch gives the step all the height that the close row and the footer leave.
    stack->addLayout(m_stepArea, 1);

    m_footer = new QWidget;
    // The shadow room is taken from the margins here and given back by the holder: on the right,
    // 24 - 16 leaves 8, and the holder's 16 puts the button's edge at 24 again. Change both
    // together.
    auto* footer = hbox(8);
    // The primary button's holder keeps room for its shadow inside the footer's margins.
    footer->setContentsMargins(56, 18 - shadowRoom, 24 - shadowRoom, 22 - shadowRoom);
    m_footer->setLayout(footer);
    auto* leading = hbox(16);
    m_indicator = new StepIndicator;
    leading->addWidget(m_indicator, 0, Qt::AlignVCenter);
    // A widget rather than a bare layout, so that refreshFooter can hide the arrow and text as one
    // and give them a single accessible name.
    m_hintRow = new QWidget;
    auto* hintRow = hbox(6);
    m_hintRow->setLayout(hintRow);
    auto* arrow = new SymbolView(QStringLiteral("arrow.down.to.line"), 11, QFont::Bold,
                                 &CorvanePalette::textLabel, QSize(14, 14));
    hideFromAccessibility(arrow);
    hintRow->addWidget(arrow, 0, Qt::AlignVCenter);
    QFont hintFont = CorvaneType::font(12, QFont::DemiBold);
    m_hint = new TabularText({}, hintFont, &CorvanePalette::textLabel);
    hintRow->addWidget(m_hint, 0, Qt::AlignVCenter);
    m_hintRow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    leading->addWidget(m_hintRow, 0, Qt::AlignVCenter);
    footer->addLayout(leading);
    footer->addStretch(1);
    auto* trailing = hbox(0);
    m_back = new SecondaryActionButton({QStringLiteral("Retour"), std::nullopt,
                                        CorvaneMetrics::onboardingNavHeight,
                                        CorvaneMetrics::onboardingNavRadius, 14, QFont::DemiBold, 18, false});
    connect(m_back, &QAbstractButton::clicked, &m_model, &OnboardingModel::back);
    trailing->addWidget(m_back, 0, Qt::AlignVCenter);
    m_primary = new OnboardingPrimaryButton({m_model.primaryTitle(), std::nullopt,
                                             CorvaneMetrics::onboardingNavHeight,
                                             CorvaneMetrics::onboardingNavRadius, 14, QFont::Bold, 22, true});
    // The step is read at the time of the click, so one connection serves all steps. On the
    // download step the model is not advanced; ending is left to the finish callback.
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_model.step() == OnboardingStep::download) {
            if (m_inputs.actions.finish)
                m_inputs.actions.finish();
        } else {
            m_model.advance();
        }
    });
    // The dimming of a disabled button goes on a holder: the button's shadow is its own graphics effect.
    m_primaryHolder = new QWidget;
    auto* holder = vbox(0);
    // Its leading room is the 10-pt gap to "Retour".
    holder->setContentsMargins(10, shadowRoom, shadowRoom, shadowRoom);
    m_primaryHolder->setLayout(holder);
    holder->addWidget(m_primary);
    trailing->addWidget(m_primaryHolder, 0, Qt::AlignVCenter);
    footer->addLayout(trailing);
    stack->addWidget(m_footer);

    setThemeEnvironment(this, m_inputs.environment);

    connect(&model, &OnboardingModel::stepChanged, this, &OnboardingView::showStep);
    // The braced list needs all its member pointers to have the same type, so a signal with other
    // parameters has to be connected separately.
    for (auto signal :
         {&OnboardingModel::catalogChanged, &OnboardingModel::isAccessGrantedChanged,
          &OnboardingModel::learnedLanguagesChanged, &OnboardingModel::sharesCrashReportsChanged,
          &OnboardingModel::sharesUsageStatisticsChanged})
        connect(&model, signal, this, &OnboardingView::refreshFooter);
    // Shows the initial step directly, as no stepChanged has been received for it yet. It has to
    // come after the step area and footer exist.
    showStep();
}

// Makes a new, parentless view on each call; showStep puts it in the layout, which gives it a
// parent. Only the welcome case sets m_welcomeStart, which defaultButton relies on.
QWidget* OnboardingView::makeStep(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::welcome: {
        auto* welcome = new OnboardingWelcomeStep([this] { m_model.advance(); });
        m_welcomeStart = welcome->startButton();
        return welcome;
    }
    case OnboardingStep::access:
        return new OnboardingAccessStep(m_model, m_inputs.actions.openAccessSettings);
    case OnboardingStep::languages:
        return new OnboardingLanguagesStep(m_model);
    case OnboardingStep::shortcut:
        return new OnboardingShortcutStep(m_model, m_inputs.shortcuts, m_inputs.recorder);
    case OnboardingStep::rhythm:
        return new OnboardingRhythmStep(m_model, m_inputs.reminderTitle);
    case OnboardingStep::sharing:
        return new OnboardingSharingStep(m_model);
    case OnboardingStep::download:
        // The binding is read when this step is made, so a shortcut changed on an earlier step is
        // the one passed on. Without a reader, a default binding stands in.
        return new OnboardingDownloadStep(m_model, m_inputs.shortcuts.correct ? m_inputs.shortcuts.correct()
                                                                              : ShortcutBinding{});
    }
    // Reached only for a value outside the cases above; an empty widget keeps showStep from
    // handling a null view.
    return new QWidget;
}

void OnboardingView::showStep() {
    const OnboardingStep step = m_model.step();
    // A repeated signal for the step already shown keeps its view, and with it whatever state the
    // view holds. The step is built again if its view has gone.
    if (m_shownStep == step && m_stepView)
        return;
    // Taken before m_shownStep is overwritten: the first step has nothing to follow, so it appears
    // without the entrance animation.
    const bool entering = m_shownStep.has_value();
    m_shownStep = step;
    // The leaving step fades out in a picture of its own, under the step that comes in.
    const ThemeEnvironment& environment = m_inputs.environment;
    if (const auto timing =
            OnboardingLook::stepOutTiming(environment.reducesMotion, environment.usesStaticBackdrop))
        FadeGhost::leave(m_stepView, *timing);
    // Must follow the ghost, which needs the old view, and precede the new view, so that two steps
    // never share the area. On the first call the pointer is null and the delete does nothing.
    delete m_stepView.data();
    // The button belonged to the deleted view. Clearing the pointer keeps defaultButton from
    // returning a dead button, and makeStep sets it again for the welcome step.
    m_welcomeStart = nullptr;
    QWidget* view = makeStep(step);
    m_stepArea->addWidget(view, 1);
    setThemeEnvironment(view, m_inputs.environment);
    m_stepView = view;
    if (entering)
        stepIn(view, m_model.isMovingBack() ? -1 : 1);
    refreshFooter();
}

// Reads everything afresh from the model, so any of the connected signals can call it, in any
// order and repeatedly.
void OnboardingView::refreshFooter() {
    const OnboardingStep step = m_model.step();
    m_footer->setVisible(step != OnboardingStep::welcome);
    m_indicator->setStep(step);
    const auto hint = m_model.downloadHint();
    m_hintRow->setVisible(hint.has_value());
    // Without a hint the row is hidden and the old text is left in place; it is replaced before it
    // can be of use again.
    if (hint) {
        m_hint->setText(*hint);
        m_hintRow->setAccessibleName(*hint);
    }
    // Edits a copy of the current spec so that only the title changes and the sizes and font given
    // in the constructor are kept.
    ActionButtonSpec spec = m_primary->spec();
    spec.title = m_model.primaryTitle();
    m_primary->setSpec(spec);
    const bool enabled = m_model.canAdvance();
    m_primary->setEnabled(enabled);
    if (enabled) {
        // Setting null makes Qt delete the installed effect, so the dimming is created anew the
        // next time the button is disabled. While it stays disabled, the check below keeps the
        // existing effect.
        m_primaryHolder->setGraphicsEffect(nullptr);
    } else if (!m_primaryHolder->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(m_primaryHolder);
        dim->setOpacity(0.5);
        m_primaryHolder->setGraphicsEffect(dim);
    }
}

void OnboardingView::setCompositorRunning(bool running) {
    m_inputs.compositorRunning = running;
    m_surface->setCompositorRunning(running);
}

// Tells which button Return presses. The footer is hidden on the welcome step, so that step's own
// start button is used; elsewhere a disabled primary button gives null.
QAbstractButton* OnboardingView::defaultButton() const {
    if (m_model.step() == OnboardingStep::welcome)
        return m_welcomeStart;
    return m_primary->isEnabled() ? m_primary : nullptr;
}

// The keypad's Enter carries KeypadModifier, which is masked out so that it counts as a plain
// press, while Shift+Return goes to the base class. The event is accepted even when there is no
// button to click, so a blocked step does not pass the key to a parent widget.
void OnboardingView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (QAbstractButton* button = defaultButton())
            button->click();
        event->accept();
        return;
    }
    ThemedWidget::keyPressEvent(event);
}

} // namespace corvane
