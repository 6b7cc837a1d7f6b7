/*
 * Derives display figures from the fields of a loaded snapshot and stores nothing, so each call
 * reflects the fields as they are then.
 */
#include "kit/learning/ProgressSnapshot.h"

#include "kit/learning/ReviewScheduler.h"

#include <algorithm>

namespace corvane {

qint64 ProgressSnapshot::earnedBadgeCount() const {
    return std::count_if(badges.cbegin(), badges.cend(), [](const BadgeProgress& b) { return b.isEarned; });
}

double ProgressSnapshot::goalFraction() const {
    if (dailyGoal <= 0)
        return 0;
    // The division is done in doubles: 3 of 5 gives 0.6 where integers would give 0, and 7 of 5 is
    // held at 1.
    return std::min(1.0, double(todayCount) / double(dailyGoal));
}

QString ProgressSnapshot::reviewSummary() const {
    const qint64 n = dueCards.size();
    if (n == 0)
        return QStringLiteral("Aucune carte à réviser aujourd'hui");
    const QString head = n == 1 ? QStringLiteral("1 carte tirée") : QString::number(n) + QStringLiteral(" cartes tirées");
    return head + QStringLiteral(" de tes fautes répétées \u00B7 ") +
           QString::number(ReviewScheduler::estimatedMinutes(n)) + QStringLiteral(" min");
}

} // namespace corvane
