/*
 * Builds the one-line French text of the reward toast: the XP earned, then the answer that joined
 * the reviews or the day's progress.
 */
#include "kit/learning/Reward.h"

namespace corvane {

QString Reward::toastLabel() const {
    const QString points = QStringLiteral("+") + QString::number(xp) + QStringLiteral(" XP \u00B7 ");
    if (reviewedAnswer)
        return points + QStringLiteral("« ") + *reviewedAnswer + QStringLiteral(" » rejoint tes révisions");
    return points + QString::number(todayCount) + QLatin1Char('/') + QString::number(dailyGoal) +
           QStringLiteral(" aujourd'hui");
}

} // namespace corvane
