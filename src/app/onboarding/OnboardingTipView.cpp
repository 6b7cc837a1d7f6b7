/*
 * Builds a fixed-width card from a title, a message derived from the shortcut binding and a
 * right-aligned replay button, all in the constructor. The palette goes into the theme environment
 * first, the children follow, and the height is measured last from the finished layout, so a later
 * change of the text would not resize the card. The button paints its own background and hands its
 * click to the callback given by the caller.
 */
#include "onboarding/OnboardingTipView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMetrics.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneType.h"
#include "designsystem/InsideStroke.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingPieces.h"
#include "results/RunText.h"

#include <QPainter>

namespace corvane {

namespace {

// "Revoir l'onboarding": a quiet rounded button of the tip's own colours.
class ReplayButton : public ShapeButton {
public:
    // The 10 recurs as the corner radius in paintEvent and the 32 as the fixed height below, so a
    // change to either belongs in both places.
    ReplayButton() : ShapeButton({std::nullopt, std::nullopt, 1, 10, {12, 0, 12, 0}, 32}) {
        auto* title = onboardingText(QStringLiteral("Revoir l'onboarding"), 12, QFont::DemiBold,
                                     &CorvanePalette::textPrimary);
        title->setSingleLine(true);
        row()->addWidget(title, 0, Qt::AlignVCenter);
        adopt(title);
        setAccessibleName(QStringLiteral("Revoir l'onboarding"));
        setFixedHeight(32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before the fill and the stroke, so both fade together while pressed; the title is a
        // child widget with its own painting and keeps its full strength.
        if (isDown())
            painter.setOpacity(0.9);
        painter.fillPath(continuousRoundedRect(rect(), 10),
                         toQColor(CorvaneOnboardingPalette::tipButtonFill));
        strokeInside(painter, rect(), 10, toQColor(CorvaneOnboardingPalette::tipButtonStroke), 1);
    }
};

} // namespace

OnboardingTipView::OnboardingTipView(const ShortcutBinding& shortcut, std::function<void()> onReplay,
                                     const CorvanePalette& palette, QWidget* parent)
    : ThemedWidget(parent) {
    ThemeEnvironment environment;
    environment.palette = palette;
    setEnvironment(environment);
    setFixedWidth(int(CorvaneMetrics::onboardingTipWidth));

    auto* stack = vbox(0);
    stack->setContentsMargins(16, 16, 16, 16);
    setLayout(stack);
    stack->addWidget(onboardingText(QStringLiteral("Corvane est rangée ici"), 14, QFont::Bold,
                                    &CorvanePalette::textPrimary));
    m_message = new RunText(OnboardingLook::tipMessage(shortcut), CorvaneType::font(13),
                            &CorvanePalette::textSecondary);
    m_message->setLineSpacing(4);
    addWithTopPadding(stack, m_message, 4);
    auto* row = hbox(8);
    row->addStretch(1);
    auto* replay = new ReplayButton;
    connect(replay, &QAbstractButton::clicked, this, [onReplay = std::move(onReplay)] {
        // Calling an empty std::function throws, so a tip made without a callback simply ignores
        // the click.
        if (onReplay)
            onReplay();
    });
    row->addWidget(replay);
    stack->addSpacing(12);
    stack->addLayout(row);
    m_replay = replay;
    // A top-level widget does not follow its layout's height for a width: the message wraps in the fixed
    // width and the card takes the height it needs.
    setFixedHeight(stack->heightForWidth(width()));
}

// The card is returned without a parent, so the caller has to take ownership of it.
QWidget* OnboardingTipView::make(const ShortcutBinding& shortcut, std::function<void()> onReplay) {
    return new OnboardingTipView(shortcut, std::move(onReplay), CorvaneOnboardingPalette::look());
}

} // namespace corvane
