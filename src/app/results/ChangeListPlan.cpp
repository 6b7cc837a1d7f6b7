/*
 * Derives display values from reviewed changes: one plan for the whole list, one for the card of a
 * single change. The list plan is made in one pass that counts families and sorts changes into two
 * groups, then a second pass over the joined rows locates the current one.
 */
#include "results/ChangeListPlan.h"

namespace corvane {

ChangeListPlan ChangeListPlan::make(const QList<ReviewedChange>& changes, qint64 currentIndex,
                                    const std::optional<QString>& family) {
    ChangeListPlan plan;
    for (const ReviewedChange& change : changes) {
        const std::optional<QString> name = change.family();
        // Counted before the filter is applied, so the family counts stay the same whichever
        // filter is on.
        if (name) {
            auto found = std::find_if(plan.families.begin(), plan.families.end(),
                                      [&](const Family& f) { return f.name == *name; });
            if (found != plan.families.end())
                ++found->count;
            else
                plan.families.append({*name, 1});
        }
        // An absent name differs from any filter value, so a change without a family is dropped
        // here too.
        if (family && name != family)
            continue;
        (change.isRepeated() ? plan.repeated : plan.others).append(change);
    }
    const QList<ReviewedChange> rows = plan.rows();
    // The middle of the row as a fraction of the list: the second of four rows gives 1.5 / 4 =
    // 0.375. With no rows the loop doesn't run, so nothing is divided by zero.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].item.id == currentIndex)
            plan.currentRowPosition = (double(i) + 0.5) / double(rows.size());
    return plan;
}

CurrentChangePlan CurrentChangePlan::make(const ReviewedChange& change, bool isEnriching, bool isCompact) {
    CurrentChangePlan plan;
    if (const auto& explanation = change.item.explanation) {
        plan.tagCategory = isCompact ? label(explanation->category) : *change.family();
        plan.tagStatus = change.status;
        plan.explanation = Explanation::text;
        // An explanation without detail falls back to its title.
        plan.explanationText = explanation->detail.isEmpty() ? explanation->title : explanation->detail;
    } else if (isEnriching) {
        plan.explanation = Explanation::placeholder;
    } else {
        plan.tagCategory = QStringLiteral("Correction");
    }
    if (change.item.decision == CorrectionReview::Decision::pending)
        plan.acceptKeyHint = QStringLiteral("↵");
    return plan;
}

} // namespace corvane
