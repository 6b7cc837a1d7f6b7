#pragma once

#include "kit/learning/BadgeCatalog.h"
#include "kit/learning/LearningTotals.h"

namespace corvane {

// A badge with its counter; identified by the badge's id.
struct BadgeProgress {
    Badge badge;
    qint64 current = 0;
    bool isEarned = false;

    QString id() const { return badge.id; }
    // "37 / 50": the counter capped at the target, then the target.
    QString caption() const;

    bool operator==(const BadgeProgress&) const = default;
};

namespace BadgeEvaluator {
// Every badge: the earned ones in catalog order, then the others from the closest to the farthest.
QList<BadgeProgress> progress(const LearningTotals& totals);
// The badges whose target the change crossed, in catalog order.
QList<Badge> newlyEarned(const LearningTotals& before, const LearningTotals& after);
} // namespace BadgeEvaluator

} // namespace corvane
