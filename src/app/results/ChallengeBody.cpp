/*
 * Builds the challenge quiz's widgets from a ChallengePlan. setState stores the quiz and the
 * original text, then rebuild() derives the plan and composes a new content widget from top to
 * bottom: header, sentence card, then either prompt and answers or placeholders. Clicks leave as a
 * signal and change nothing here; the display moves on when new state arrives.
 */
#include "results/ChallengeBody.h"

#include "design/CorvaneType.h"
#include "results/ResultParts.h"

namespace corvane {

namespace {

// One answer row: label at the left, flexible space, and at the right the option's number or, for
// a wrong pick, "Non". Fills and inks are passed as pointers to palette members, not as fixed
// colours.
ShapeButton* answerButton(const ChallengePlan::Option& option) {
    const bool wrong = option.isWrongPick;
    auto* button = new ShapeButton({wrong ? &CorvanePalette::warningFill : &CorvanePalette::cardFill,
                                    wrong ? &CorvanePalette::warningText : &CorvanePalette::controlStroke,
                                    wrong ? 1.5 : 1.0,
                                    12,
                                    {14, 0, 14, 0},
                                    40});
    const Role ink = wrong ? &CorvanePalette::warningText : &CorvanePalette::textPrimary;
    auto* label = textView(option.label, 14, FontWeight::semibold, ink);
    label->setSingleLine(true);
    button->row()->addWidget(label, 0, Qt::AlignVCenter);
    addFlexibleSpace(button->row());
    if (wrong) {
        auto* no = textView(QStringLiteral("Non"), 12, FontWeight::bold, ink);
        no->setSingleLine(true);
        button->row()->addWidget(no, 0, Qt::AlignVCenter);
    } else {
        button->row()->addWidget(keyCap(QString::number(option.number)), 0, Qt::AlignVCenter);
    }
    // Has to follow the last addition to the row, as findChildren returns only what is already
    // under the button; it also reaches nested children.
    for (QWidget* child : button->findChildren<QWidget*>())
        button->adopt(child);
    button->setMinimumHeight(40);
    // The visible text belongs to child labels, so the button itself needs a name for assistive
    // technology.
    button->setAccessibleName(option.accessibleName);
    return button;
}

} // namespace

ChallengeBody::ChallengeBody(const ThemeEnvironment& theme, QWidget* parent) : ResultBody(theme, parent) {}

void ChallengeBody::setState(const std::optional<ChallengeQuiz>& quiz, const QString& original) {
    // Both values are stored before rebuild() reads them. They are kept as members because
    // rebuild() takes no arguments and can also run without new state.
    quiz_ = quiz;
    original_ = original;
    rebuild();
}

void ChallengeBody::rebuild() {
    // Made first, since every part below reads it; plan() returns this same value.
    plan_ = ChallengePlan::make(quiz_, original_);
    auto* column = vbox(0);
    QWidget* content = newContent(column);

    auto* header = hbox(8);
    header->addWidget(sectionLabel(plan_.headline));
    header->addStretch(1);
    header->addWidget(
        new RoleChip(ChallengePlan::xpChip, &CorvanePalette::xpText, &CorvanePalette::amberChipFill));
    column->addLayout(header);

    column->addSpacing(10);
    auto* card = new Card(Card::result(), 0);
    auto* sentence =
        new RunText(plan_.sentence, CorvaneType::font(19, FontWeight::semibold), &CorvanePalette::textStrong);
    sentence->setLineSpacing(4);
    card->stack()->addWidget(sentence);
    column->addWidget(card);

    column->addSpacing(16);
    // A plan without a prompt means that the questions are still being prepared.
    if (plan_.prompt) {
        auto* prompt =
            textView(*plan_.prompt, 14, FontWeight::semibold,
                     plan_.promptIsWarning ? &CorvanePalette::warningText : &CorvanePalette::textPrimary);
        // The step is part of the name, so step 2 gives "prompt-2" and the prompts of two steps
        // can be told apart.
        prompt->setObjectName(QStringLiteral("prompt-%1").arg(plan_.step));
        column->addWidget(prompt);
        column->addSpacing(10);
        auto* answers = vbox(6);
        for (qsizetype i = 0; i < plan_.options.size(); ++i) {
            ShapeButton* button = answerButton(plan_.options[i]);
            // The index is captured by value, as the loop variable is gone by the time of a click.
            // It is the zero-based position in plan_.options, not the number shown on the key cap.
            connect(button, &QAbstractButton::clicked, this, [this, i] { emit pickChallengeOption(int(i)); });
            answers->addWidget(button);
        }
        column->addLayout(answers);
    } else {
        column->addWidget(
            textView(ChallengePlan::preparing, 14, FontWeight::semibold, &CorvanePalette::textMuted));
        column->addSpacing(10);
        auto* bars = vbox(6);
        // The bars use the answers' 40 and their spacing of 6, so the column moves little when the
        // answers replace them.
        for (int i = 0; i < 3; ++i)
            bars->addWidget(new SkeletonBar(1.0, 40));
        column->addLayout(bars);
    }
    // Takes up the spare height, which keeps the content at the top.
    column->addStretch(1);
    // Comes last, so that the content is complete when it is handed over.
    showContent(content);
}

} // namespace corvane
