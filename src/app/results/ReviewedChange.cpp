/*
 * Joins the items of a review with the correction's explanations and the rule statuses. The link
 * is equality of explanations: a match gives the position, and that position then selects the
 * status. The captions are derived from the joined result on demand.
 */
#include "results/ReviewedChange.h"

#include <QSet>

namespace corvane {

QList<ReviewedChange> ReviewedChange::all(const QList<CorrectionReview::Item>& items,
                                          const CorrectionResult& correction,
                                          const QList<RuleStatus>& statuses) {
    const QList<Explanation>& explanations = correction.explanations;
    QSet<qsizetype> used;
    QList<ReviewedChange> changes;
    changes.reserve(items.size());
    for (const CorrectionReview::Item& item : items) {
        ReviewedChange change{item, std::nullopt, std::nullopt};
        if (item.explanation && !explanations.isEmpty()) {
            std::optional<qsizetype> found;
            // Looks for the first equal explanation not yet taken. With explanations A, B, A, two
            // items carrying A get positions 0 and 2.
            for (qsizetype j = 0; j < explanations.size() && !found; ++j)
                if (!used.contains(j) && explanations[j] == *item.explanation)
                    found = j;
            if (!found) {
                // A third A finds no free position and falls back to 0. An explanation missing
                // from the list gives -1 and leaves both ruleIndex and status empty.
                const qsizetype j = explanations.indexOf(*item.explanation);
                if (j >= 0)
                    found = j;
            }
            if (found) {
                used.insert(*found);
                change.ruleIndex = found;
                // The status list may be shorter than the explanations; the change then keeps its
                // position but has no status.
                if (*found < statuses.size())
                    change.status = statuses[*found];
            }
        }
        changes.append(std::move(change));
    }
    return changes;
}

std::optional<QString> ReviewedChange::family() const {
    if (!item.explanation)
        return std::nullopt;
    // The qualified name is needed because the member family() hides the free function inside this
    // class.
    return corvane::family(item.explanation->category);
}

std::optional<QString> ReviewedChange::subtitle() const {
    if (!item.explanation)
        return std::nullopt;
    if (!isRepeated())
        return label(item.explanation->category);
    // Reading status is valid here because isRepeated() is true only when it holds a value.
    return corvane::family(item.explanation->category) + QStringLiteral(" · ") + status->repetitionLabel();
}

} // namespace corvane
