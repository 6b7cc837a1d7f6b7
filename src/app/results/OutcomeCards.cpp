/*
 * Each card builds its content in its constructor and stores none of it, so a new text or outcome
 * takes a new card. The accessible name joins the two visible lines.
 */
#include "results/OutcomeCards.h"

#include "kit/text/TextRules.h"

namespace corvane {

CleanTextCard::CleanTextCard(const QString& text, QWidget* parent)
    : Card(Card::result(&CorvanePalette::insertionFill), 6, parent) {
    const QString heading = QStringLiteral("Ta phrase est juste");
    // Trimmed once for both uses, so the shown sentence and the accessible name agree.
    const QString sentence = text::trimmed(text);
    auto* row = hbox(6);
    row->addWidget(new SymbolView(QStringLiteral("checkmark"), 11, FontWeight::heavy,
                                  &CorvanePalette::successText, QSize(14, 14)));
    row->addWidget(textView(heading, 12, FontWeight::bold, &CorvanePalette::successText));
    row->addStretch(1);
    stack()->addLayout(row);
    auto* body = textView(sentence, 19, FontWeight::semibold, &CorvanePalette::textStrong);
    body->setLineSpacing(3);
    body->setSelectable(true);
    stack()->addWidget(body);
    setAccessibleName(heading + QStringLiteral(", ") + sentence);
}

// The base card needs its fill before the constructor body runs, so the outcome is compared in the
// initializer and again below for the title's colour. Revealed answers take the neutral track fill
// and primary text.
ChallengeOutcomeCard::ChallengeOutcomeCard(ChallengeQuiz::Outcome outcome, qsizetype questionCount,
                                           QWidget* parent)
    : Card(Card::soft(outcome == ChallengeQuiz::Outcome::revealed ? &CorvanePalette::trackFill
                                                                  : &CorvanePalette::insertionFill),
           3, parent) {
    const bool revealed = outcome == ChallengeQuiz::Outcome::revealed;
    const QString title = ChallengeQuiz::title(outcome, questionCount);
    const QString subtitle = ChallengeQuiz::detail(outcome);
    stack()->addWidget(textView(title, 14, FontWeight::bold,
                                revealed ? &CorvanePalette::textPrimary : &CorvanePalette::successText));
    stack()->addWidget(textView(subtitle, 13, FontWeight::regular, &CorvanePalette::textSecondary));
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
}

} // namespace corvane
