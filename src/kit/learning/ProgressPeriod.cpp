/*
 * Names the progress periods and turns week and month into two adjoining windows counted back from
 * now.
 */
#include "kit/learning/ProgressPeriod.h"

namespace corvane {

QString title(ProgressPeriod period) {
    switch (period) {
    case ProgressPeriod::week: return QStringLiteral("Semaine");
    case ProgressPeriod::month: return QStringLiteral("Mois");
    case ProgressPeriod::all: return QStringLiteral("Tout");
    }
    return {};
}

std::optional<PeriodBounds> bounds(ProgressPeriod period, const QDateTime& now, const Calendar& calendar) {
    if (period == ProgressPeriod::all)
        return std::nullopt;
    const qint64 days = period == ProgressPeriod::week ? 7 : 30;
    const auto start = calendar.addingDays(now, -days);
    // Also counted from now: for a week the bounds lie 7 and 14 days back, so the windows meet at
    // start with neither gap nor overlap.
    const auto previousStart = calendar.addingDays(now, -2 * days);
    if (!start || !previousStart)
        return std::nullopt;
    return PeriodBounds{*start, *previousStart};
}

} // namespace corvane
