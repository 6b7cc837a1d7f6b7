/*
 * Lays out the step that sets the daily goal and three habits, and keeps its controls equal to the
 * model. A click on a card or a request from a toggle calls a setter of the model and does not
 * touch the control from here. The model's change signals then run refresh, which reads the values
 * back into the cards and toggles. The model is held by reference and has to outlive the widget.
 */
#include "onboarding/OnboardingRhythmStep.h"

#include "design/CorvaneOnboardingPalette.h"
#include "kit/onboarding/OnboardingModel.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/OnboardingPieces.h"
#include "results/ResultBody.h"
#include "results/RunText.h"
#include "settings/SettingsControls.h"

#include <QPainter>

namespace corvane {

OnboardingRhythmStep::OnboardingRhythmStep(OnboardingModel& model, const QString& reminderTitle,
                                           QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* frame = new OnboardingStepLayout(OnboardingStep::rhythm, QStringLiteral("Choisis ton rythme"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* rhythms = hbox(10);
    for (const DailyRhythm rhythm : allCases<DailyRhythm>()) {
        auto* card = new ChoiceButton(18, true, QBoxLayout::TopToBottom);
        QBoxLayout* stack = card->stack();
        stack->setContentsMargins(16, 16, 16, 16);
        // Adds a line to the card and makes it transparent to the mouse. Since adopt marks the
        // descendants present at that moment, the goal line gets its two texts before it is passed
        // in here.
        const auto add = [&](QWidget* line, int top) {
            if (top > 0)
                stack->addSpacing(top);
            stack->addWidget(line);
            card->adopt(line);
        };
        add(onboardingText(OnboardingLook::rhythmMark(rhythm), 12, QFont::Bold, &CorvanePalette::accent), 0);
        add(onboardingText(title(rhythm), 17, QFont::Bold, &CorvanePalette::textPrimary), 4);
        auto* goalLine = new QWidget;
        auto* goalRow = hbox(4);
        goalLine->setLayout(goalRow);
        // The tracking is -0.02 times the size: 26 gives -0.52, the same ratio as the step title's
        // -0.6 at 30.
        goalRow->addWidget(onboardingText(QString::number(goal(rhythm)), 26, QFont::ExtraBold,
                                          &CorvanePalette::textPrimary, -0.52),
                           0, Qt::AlignBaseline);
        auto* perDay =
            onboardingText(QStringLiteral("/ jour"), 13, QFont::DemiBold, &CorvanePalette::textLabel);
        perDay->setSingleLine(true);
        goalRow->addWidget(perDay, 0, Qt::AlignBottom);
        goalRow->addStretch(1);
        add(goalLine, 8);
        add(onboardingText(detail(rhythm), 12, QFont::Normal, &CorvanePalette::textLabel), 4);
        card->setAccessibleName(OnboardingLook::rhythmAccessibleName(rhythm));
        // The rhythm is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(card, &QAbstractButton::clicked, this, [this, rhythm] { m_model.chooseRhythm(rhythm); });
        // The equal stretch shares out the row's width evenly, whatever the length of the texts.
        rhythms->addWidget(card, 1);
        m_cards[rhythm] = card;
    }
    frame->content()->addSpacing(22);
    frame->content()->addLayout(rhythms);

    Card* options = onboardingCard(16, {0, 0, 0, 0});
    // Appends a row to the options card and returns its toggle for the connections below. Rows
    // appear in the order of the calls, with the dividers added between them. The toggle's label
    // is separate from the row's text and can be shorter: the challenge row shows a whole
    // sentence, while its toggle is labelled "Mode défi".
    const auto habit = [&](const QString& text, const QString& label) {
        auto* row = new QWidget;
        auto* layout = hbox(8);
        layout->setContentsMargins(16, 12, 16, 12);
        row->setLayout(layout);
        layout->addWidget(onboardingText(text, 14, QFont::DemiBold, &CorvanePalette::textPrimary), 1,
                          Qt::AlignVCenter);
        layout->addSpacing(12);
        auto* toggle =
            new CorvaneToggle(label, CorvaneOnboardingPalette::toggleOn, CorvaneOnboardingPalette::toggleOff);
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        options->stack()->addWidget(row);
        return toggle;
    };
    m_explains =
        habit(QStringLiteral("Expliquer chaque correction"), QStringLiteral("Expliquer chaque correction"));
    options->stack()->addWidget(onboardingDivider());
    m_reminds = habit(OnboardingLook::reminderRowText(reminderTitle), QStringLiteral("Révision du jour"));
    options->stack()->addWidget(onboardingDivider());
    m_challenge = habit(QStringLiteral("Mode défi : trouve tes fautes avant la correction"),
                        QStringLiteral("Mode défi"));
    connect(m_explains, &CorvaneToggle::toggleRequested, &model, &OnboardingModel::setExplainsCorrections);
    connect(m_reminds, &CorvaneToggle::toggleRequested, &model, &OnboardingModel::setRemindsDaily);
    connect(m_challenge, &CorvaneToggle::toggleRequested, &model, &OnboardingModel::setChallengeMode);
    frame->add(options, 18);

    // The four signals share one pointer type, which lets them stand in one list; any of them
    // refreshes all the controls.
    for (auto signal : {&OnboardingModel::rhythmChanged, &OnboardingModel::explainsCorrectionsChanged,
                        &OnboardingModel::remindsDailyChanged, &OnboardingModel::challengeModeChanged})
        connect(&model, signal, this, &OnboardingRhythmStep::refresh);
    // Has to come last: refresh uses the three toggles, whose pointers are not set before the
    // habit calls above.
    refresh();
}

void OnboardingRhythmStep::refresh() {
    // Each card is compared with the model's single rhythm, so a change turns the old card off and
    // the new one on in the same pass, and two cards are not left on together.
    for (const auto& [rhythm, card] : m_cards)
        card->setOn(m_model.rhythm() == rhythm);
    m_explains->setOn(m_model.explainsCorrections());
    m_reminds->setOn(m_model.remindsDaily());
    m_challenge->setOn(m_model.challengeMode());
}

} // namespace corvane
