/*
 * Derives the current streak, the longest one and the Monday-to-Sunday row from a set of active
 * days. Days are matched by exact QDateTime lookup, so each date is first brought to the start of
 * its day. Both streak lengths come from the same backward walk, started from different days.
 */
#include "kit/learning/StreakCalculator.h"

#include <algorithm>

namespace corvane::StreakCalculator {

namespace {

const char16_t* const weekLetters[7] = {u"L", u"M", u"M", u"J", u"V", u"S", u"D"};

// Walks back from the day until an inactive one stops it. With weekend protection, active Friday
// and Monday give 2 from Monday: Sunday and Saturday are passed without being counted.
qint64 runEnding(const QDateTime& day, const QSet<QDateTime>& activeDays, bool protectsWeekend,
                 const Calendar& calendar) {
    qint64 count = 0;
    QDateTime cursor = day;
    while (true) {
        if (activeDays.contains(cursor))
            ++count;
        else if (!(protectsWeekend && calendar.isWeekend(cursor)))
            return count;
        const auto previous = calendar.addingDays(cursor, -1);
        if (!previous)
            return count;
        cursor = *previous;
    }
}

} // namespace

StreakStatus status(const QSet<QDateTime>& activeDays, const QDateTime& now, bool protectsWeekend,
                    const Calendar& calendar) {
    const QDateTime today = calendar.startOfDay(now);
    StreakStatus status;
    status.isTodayDone = activeDays.contains(today);
    const QDateTime yesterday = calendar.addingDays(today, -1).value_or(today);
    // Starting from yesterday keeps the streak while today is still open; starting from an
    // inactive weekday would give 0.
    status.current = runEnding(status.isTodayDone ? today : yesterday, activeDays, protectsWeekend, calendar);

    status.longest = status.current;
    for (const QDateTime& day : activeDays) {
        // A date that is not the start of its day never counts.
        if (calendar.startOfDay(day) != day)
            continue;
        // A day inside a run never ends a longer one than the run's last day does.
        const auto next = calendar.addingDays(day, 1);
        if (next && activeDays.contains(*next))
            continue;
        status.longest = std::max(status.longest, runEnding(day, activeDays, protectsWeekend, calendar));
    }

    const int todayIndex = calendar.mondayIndex(today);
    for (int i = 0; i < 7; ++i) {
        // On a Wednesday, index 2, the offsets run from -2 to 4.
        const auto date = calendar.addingDays(today, i - todayIndex);
        if (!date)
            continue;
        status.week.append({i, QString::fromUtf16(weekLetters[i]), activeDays.contains(*date), i == todayIndex});
    }
    return status;
}

} // namespace corvane::StreakCalculator
