#pragma once

#include "results/ReviewedChange.h"

#include <optional>

namespace corvane {

// The wide review's list of changes: families for the filter, the shown changes split into repeated ones
// (listed first) and the others in text order, and where the current change's row sits.
struct ChangeListPlan {
    struct Family {
        QString name;
        qsizetype count = 0;
        bool operator==(const Family&) const = default;
    };

    QList<Family> families; // in order of first appearance; explained changes only
    QList<ReviewedChange> repeated;
    QList<ReviewedChange> others;
    std::optional<double> currentRowPosition; // none when the filter hides the current change

    // `family`: the filter, none for every change. Changes without a family never show under a filter.
    static ChangeListPlan make(const QList<ReviewedChange>& changes, qint64 currentIndex,
                               const std::optional<QString>& family);

    // The rows in display order.
    QList<ReviewedChange> rows() const { return repeated + others; }
};

// The current change's card in the review bodies.
struct CurrentChangePlan {
    enum class Explanation { none, text, placeholder };

    std::optional<QString> tagCategory; // none: no tags at all (explanations still being written)
    std::optional<RuleStatus> tagStatus;
    Explanation explanation = Explanation::none;
    QString explanationText;
    std::optional<QString> acceptKeyHint; // "↵" while pending

    // `isCompact`: the one-row layout of the wide body, whose tags name the full category.
    static CurrentChangePlan make(const ReviewedChange& change, bool isEnriching, bool isCompact);
};

} // namespace corvane
