/*
 * Decides the content of the rule pane as plain data, with no widgets involved. make copies the
 * explanation's texts, skips the empty ones, lists today's mistake before the loaded history, and
 * leaves the review card to reviewCardFor. Status and detail are each optional, and a missing one
 * still gives a usable plan.
 */
#include "results/RuleDetailPlan.h"

#include "results/DiffRendering.h"
#include "results/ResultWording.h"

namespace corvane {

namespace {

// The loaded detail is asked first: if it says the rule is in reviews, that wins over whatever the
// status says. If it doesn't, or has not loaded, the status decides, and without a status there is
// no card.
std::optional<RuleDetailPlan::ReviewCard> reviewCardFor(const std::optional<RuleStatus>& status,
                                                        const std::optional<RuleDetail>& detail) {
    using Card = RuleDetailPlan::ReviewCard;
    // Prepared up front because two paths return it. The status can report inReviews before any
    // detail exists, and the subtitle is then the general sentence instead of the detail's own
    // label.
    const Card inReviews{QStringLiteral("Dans tes révisions"),
                         detail ? detail->reviewLabel() : QStringLiteral("Sa carte reviendra au bon moment."),
                         RuleDetailPlan::ReviewButton::reviewNow};
    if (detail && detail->isInReviews)
        return inReviews;
    if (!status)
        return std::nullopt;
    switch (status->review) {
    case RuleStatus::Review::inReviews:
        return inReviews;
    case RuleStatus::Review::joinsWhenUsed:
        return Card{
            QStringLiteral("Rejoindra tes révisions"),
            QStringLiteral("Faute répétée : sa carte est créée dès que tu utilises cette correction."),
            RuleDetailPlan::ReviewButton::none};
    case RuleStatus::Review::available:
        return Card{QStringLiteral("Pas encore dans tes révisions"),
                    QStringLiteral("Ajoute-la : sa carte reviendra au bon moment pour s'ancrer."),
                    RuleDetailPlan::ReviewButton::reviseLater};
    case RuleStatus::Review::unavailable:
        return std::nullopt;
    }
    // Reached only by a value outside the enumerators; it gives the function a result on that path
    // too.
    return std::nullopt;
}

} // namespace

RuleDetailPlan RuleDetailPlan::make(const Explanation& explanation, qsizetype index, qsizetype count,
                                    const std::optional<RuleStatus>& status,
                                    const std::optional<RuleDetail>& detail, bool isDetailUnavailable) {
    RuleDetailPlan plan;
    plan.position = ResultWording::rulePosition(index, count);
    plan.category = label(explanation.category);
    plan.status = status;
    plan.title = explanation.title;
    // An empty string becomes an absent detail, so the pane can test the optional alone.
    if (!explanation.detail.isEmpty())
        plan.detail = explanation.detail;

    for (const QString& example : explanation.examples)
        plan.examples.append({true, {StyledRun::plain(example, Ink::textPrimary)}});
    if (!explanation.right.isEmpty())
        plan.examples.append({true,
                              {StyledRun{explanation.right, Ink::textPrimary, std::nullopt, RunLine::none,
                                         Ink::textPrimary, true}}});
    if (!explanation.wrong.isEmpty())
        plan.examples.append({false, {DiffRendering::struck(explanation.wrong)}});

    plan.mistakes.append(
        {QStringLiteral("Aujourd'hui"), DiffRendering::changeLine(explanation.wrong, explanation.right)});
    // A loaded detail wins even if isDetailUnavailable is set. With neither, history keeps its
    // default, loading.
    if (detail) {
        plan.history = History::shown;
        for (const RuleDetail::PastMistake& past : detail->history)
            plan.mistakes.append({past.dayLabel, DiffRendering::changeLine(past.wrong, past.right)});
    } else if (isDetailUnavailable) {
        plan.history = History::unavailable;
    }
    plan.reviewCard = reviewCardFor(status, detail);
    return plan;
}

} // namespace corvane
