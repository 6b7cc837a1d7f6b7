/*
 * Builds the welcome screen and paints its animated stage. The step stacks greeting, stage, pitch
 * and start button in one column and passes a click on the button to its callback. The stage keeps
 * no state per word: a paint turns the clock into a flow time, and each word's place, opacity,
 * scale and blur follow from that time and its pair's table entry. Painting also drives the
 * animation, since a paint requests the next frame while the stage runs; a change of activation
 * holds or frees the time and repaints. The orb is a child widget, so it lies above glow and
 * words.
 */
#include "onboarding/OnboardingWelcomeStep.h"

#include "design/CorvaneMetrics.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneType.h"
#include "design/GaussianBlur.h"
#include "design/OnboardingWordFlow.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/ActivationWatch.h"
#include "designsystem/DevicePixelRatio.h"
#include "designsystem/OrbView.h"
#include "designsystem/PopIn.h"
#include "designsystem/WindowTimeline.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingPieces.h"
#include "results/RunText.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <cmath>

namespace corvane {

namespace {

// Room around the start button for its shadow, which its holder would otherwise cut.
constexpr int shadowRoom = 20;

// The letter spacing is -0.22, 1 % of the size of 22. paintWord measures and draws with this same
// font, so its layer fits the text.
QFont wordFont() {
    QFont font = CorvaneType::font(22, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.22);
    return font;
}

// One word at a frame of the flow, centred on the stage's centre before its offset.
void paintWord(QPainter& painter, QPointF centre, const QString& text, const QColor& colour,
               const OnboardingWordFlow::Frame& frame, qreal dpr) {
    // A word that would not show is dropped before a layer is allocated for it.
    if (frame.opacity <= 0 || frame.scale <= 0)
        return;
    const QFont font = wordFont();
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    // The blur's σ is half of frame.blur, so 1.5 times frame.blur leaves three σ on each side,
    // with 1 to spare. A blur of 5 gives ceil(7.5) + 1 = 9 for a σ of 2.5.
    const int pad = int(std::ceil(1.5 * frame.blur)) + 1;
    QImage image((size + QSizeF(2 * pad, 2 * pad)).toSize() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // This painter has to be gone before the blur works on the image's pixels, hence the
        // block.
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QPointF(pad, pad + metrics.ascent()), text);
    }
    // The blur counts in device pixels, so σ is multiplied by the ratio: a blur of 4 at ratio 2
    // gives a σ of 4 pixels.
    if (frame.blur > 0.05)
        gaussianBlur(image, frame.blur / 2 * dpr);
    painter.save();
    // Multiplied, not set, so an opacity already on the painter still counts.
    painter.setOpacity(painter.opacity() * std::min(1.0, frame.opacity));
    // Translating before scaling keeps the offset in stage units and scales the word about its own
    // centre.
    painter.translate(centre + QPointF(frame.x, frame.y));
    painter.scale(frame.scale, frame.scale);
    // Taken from the real pixel size, which may have been rounded, so that the word stays centred.
    const QSizeF logical = QSizeF(image.size()) / dpr;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(-logical.width() / 2, -logical.height() / 2), image);
    painter.restore();
}

} // namespace

WordFlowStage::WordFlowStage(QWidget* parent) : ThemedWidget(parent) {
    setFixedSize(CorvaneMetrics::onboardingStageSize.toSize());
    hideFromAccessibility(this);
    m_orb = new OrbView(orb::OrbState::composing, orb::OrbSize::px64, this);
    m_orb->setDisplaySize(CorvaneMetrics::onboardingOrb);
    hideFromAccessibility(m_orb);
    const QSize orb = m_orb->sizeHint();
    m_orb->setGeometry(QRect(QPoint((width() - orb.width()) / 2, (height() - orb.height()) / 2), orb));
    m_orb->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The callback uses m_orb, so the watch is made after it.
    new ActivationWatch(this, [this](bool active) { followActivation(active); });
}

QSize WordFlowStage::sizeHint() const {
    return CorvaneMetrics::onboardingStageSize.toSize();
}

bool WordFlowStage::isStill() const {
    return !environment().animates();
}

bool WordFlowStage::isRunning() const {
    return !isStill() && window()->isActiveWindow();
}

double WordFlowStage::flowTime() const {
    // Two cases share this return: a still stage gets its fixed time, and an animating one not yet
    // shown gets the time for zero seconds elapsed.
    if (isStill() || !m_start)
        return OnboardingLook::wordFlowTime(0, isStill());
    if (m_pausedAt)
        return *m_pausedAt;
    return OnboardingLook::wordFlowTime(environment().now() - *m_start, false);
}

void WordFlowStage::showEvent(QShowEvent* event) {
    // Set once: hiding and showing the stage again does not restart the flow, and the hidden time
    // counts as elapsed.
    if (!m_start)
        m_start = environment().now();
    ThemedWidget::showEvent(event);
}

void WordFlowStage::followActivation(bool active) {
    // Stands still while the window is not active; on return the words jump to where the time since the
    // start puts them.
    m_pausedAt.reset();
    // flowTime returns m_pausedAt while it is set, so the reset must come first for the clock to
    // be read. With a start at 10, leaving at 13 holds the time for 3 s elapsed, and a return at
    // 20 goes on from 10 s elapsed.
    if (!active)
        m_pausedAt = flowTime();
    m_orb->setPaused(!active);
    update();
}

void WordFlowStage::paintWords(QPainter& painter, double t) const {
    const qreal dpr = ::corvane::devicePixelRatio(painter);
    const QPointF centre = QRectF(rect()).center();
    for (int i = 0; i < int(OnboardingWordFlow::pairs.size()); ++i) {
        const OnboardingWordFlow::Pair& pair = OnboardingWordFlow::pairs[size_t(i)];
        // Both words of a pair share the phase and the lane and differ only in role, text and
        // colour, which ties the translation's way out to the source's way in.
        const double phase = OnboardingWordFlow::phase(t, i);
        paintWord(painter, centre, pair.source.toString(), toQColor(CorvaneOnboardingPalette::wordSource),
                  OnboardingWordFlow::frame(OnboardingWordFlow::Role::incoming, phase, pair.lane), dpr);
        paintWord(painter, centre, pair.translation.toString(),
                  toQColor(CorvaneOnboardingPalette::word(pair.tint)),
                  OnboardingWordFlow::frame(OnboardingWordFlow::Role::outgoing, phase, pair.lane), dpr);
    }
}

void WordFlowStage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = ::corvane::devicePixelRatio(painter);
    const QPointF centre = QRectF(rect()).center();

    // The glow behind the orb, blurred once per pixel ratio.
    const double diameter = OnboardingWordFlow::glowDiameter;
    const double blur = OnboardingWordFlow::glowBlur;
    // Three σ again, σ being half of glowBlur. The glow is later drawn shifted by this same room,
    // which puts the disc's centre on the stage's centre.
    const int room = int(std::ceil(1.5 * blur));
    if (m_glow.isNull() || m_glow.devicePixelRatio() != dpr) {
        QImage glow(QSize(int(diameter) + 2 * room, int(diameter) + 2 * room) * dpr,
                    QImage::Format_ARGB32_Premultiplied);
        glow.setDevicePixelRatio(dpr);
        glow.fill(Qt::transparent);
        QPainter p(&glow);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gradient(QPointF(room + diameter / 2, room + diameter / 2), diameter / 2);
        for (size_t i = 0; i < CorvaneOnboardingPalette::orbGlow.size(); ++i)
            gradient.setColorAt(CorvaneOnboardingPalette::orbGlowStops[i],
                                toQColor(CorvaneOnboardingPalette::orbGlow[i]));
        gradient.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(QRectF(room, room, diameter, diameter));
        // Ended by hand, because p is still in scope when the blur runs.
        p.end();
        gaussianBlur(glow, blur / 2 * dpr);
        const_cast<WordFlowStage*>(this)->m_glow = glow;
    }
    painter.drawImage(centre - QPointF(diameter / 2 + room, diameter / 2 + room), m_glow);

    // The words, faded out over the outer 14 % of each side.
    QImage words(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    words.setDevicePixelRatio(dpr);
    words.fill(Qt::transparent);
    {
        QPainter p(&words);
        p.setRenderHint(QPainter::Antialiasing);
        paintWords(p, flowTime());
        QLinearGradient mask(0, 0, width(), 0);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(0.14, Qt::black);
        mask.setColorAt(0.86, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        // DestinationIn multiplies what is already painted by the mask's alpha, so the black
        // itself never shows. The words need a layer of their own for this: on the widget it would
        // fade the glow too. On a stage 500 wide the fade covers 70 on each side, and a pixel at
        // 35 keeps half its alpha.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(rect(), mask);
    }
    painter.drawImage(QPointF(0, 0), words);

    if (isRunning())
        WindowTimeline::of(this)->requestFrame(this);
}

OnboardingWelcomeStep::OnboardingWelcomeStep(std::function<void()> onStart, QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(40, 6, 40, 0);
    stack->setSpacing(0);

    auto* greeting = onboardingText(QStringLiteral("Bienvenue dans Corvane"), 52, QFont::ExtraBold,
                                    &CorvanePalette::textPrimary, -1.82);
    greeting->setSingleLine(true);
    greeting->setAccessibleDescription(QStringLiteral("heading"));
    addWithTopPadding(stack, greeting, 14);
    // setAlignment looks the widget up in the layout, so it has to follow the adding. The same
    // holds for the stage, the pitch and the holder.
    stack->setAlignment(greeting, Qt::AlignHCenter);
    popIn(greeting, 0);

    auto* stage = new WordFlowStage;
    addWithTopPadding(stack, stage, 6);
    stack->setAlignment(stage, Qt::AlignHCenter);
    popIn(stage, 2);

    auto* pitch =
        onboardingText(QStringLiteral("Écris dans n'importe quelle langue. Corvane corrige et traduit là où "
                                      "tu écris, et t'aide à progresser à chaque phrase."),
                       15, QFont::Normal, &CorvanePalette::textSecondary);
    pitch->setLineSpacing(5);
    pitch->setAlignment(Qt::AlignHCenter);
    pitch->setFixedWidth(460);
    addWithTopPadding(stack, pitch, 6);
    stack->setAlignment(pitch, Qt::AlignHCenter);
    popIn(pitch, 3);

    m_start = new PrimaryActionButton(
        {QStringLiteral("Commencer"), std::nullopt, 46, 14, 15, QFont::Bold, 28, true});
    // onStart must hold a function: calling an empty std::function throws.
    connect(m_start, &QAbstractButton::clicked, this, [onStart = std::move(onStart)] { onStart(); });
    // The entrance goes on a holder: the button's shadow is a graphics effect of its own.
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    // A widget carries a single graphics effect, and setting another deletes the first. The top
    // margin is 0, so the padding of 18 is the whole gap above the button.
    holderLayout->setContentsMargins(shadowRoom, 0, shadowRoom, shadowRoom);
    holderLayout->addWidget(m_start);
    addWithTopPadding(stack, holder, 18);
    stack->setAlignment(holder, Qt::AlignHCenter);
    popIn(holder, 4);
    stack->addStretch(1);
}

} // namespace corvane
