/*
 * Turns the state of a quiz into plain values for drawing the challenge, with no widget involved.
 * Without a quiz the plan holds just a headline and the trimmed original; with a quiz but no
 * current question it stops after the sentence; otherwise the prompt, step and answers follow.
 */
#include "results/ChallengePlan.h"

#include "kit/text/TextRules.h"
#include "results/DiffRendering.h"
#include "results/ResultWording.h"

namespace corvane {

const QString ChallengePlan::xpChip = QStringLiteral("XP doublés si tu trouves");
const QString ChallengePlan::preparing = QStringLiteral("Je prépare les questions…");

ChallengePlan ChallengePlan::make(const std::optional<ChallengeQuiz>& quiz, const QString& original) {
    ChallengePlan plan;
    if (!quiz) {
        plan.headline = QStringLiteral("À toi");
        plan.sentence = {StyledRun::plain(text::trimmed(original), Ink::textStrong)};
        return plan;
    }
    plan.headline = quiz->headline();
    plan.sentence = DiffRendering::challenge(quiz->segments());
    const std::optional<ChallengeQuiz::Question> current = quiz->current();
    if (!current)
        return plan;
    plan.prompt = quiz->prompt();
    plan.promptIsWarning = quiz->wrongPick.has_value();
    plan.step = quiz->step;
    // An empty wrongPick equals no index, so no option is flagged before a wrong pick. With
    // wrongPick 1, the second option is flagged and its number is 2.
    for (qsizetype i = 0; i < current->options.size(); ++i) {
        const bool isWrong = quiz->wrongPick == i;
        plan.options.append({current->options[i], int(i + 1), isWrong,
                             ResultWording::answerName(current->options[i], isWrong)});
    }
    return plan;
}

} // namespace corvane
