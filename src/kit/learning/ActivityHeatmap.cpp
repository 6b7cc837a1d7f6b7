#include "kit/learning/ActivityHeatmap.h"


namespace corvane::ActivityHeatmap {

qint64 level(qint64 count) {
    if (count <= 0)
        return 0;
    if (count == 1)
        return 1;
    if (count <= 3)
        return 2;
    if (count <= 6)
        return 3;
    return 4;
}

QMap<QDateTime, qint64> countsByDay(const QList<CompletionRecord>& completions, const QList<ReviewLog>& reviewLogs,
                                    const Calendar& calendar) {
    // Histories come newest first, so neighbours mostly share a day: the time zone is consulted only when
    // a record falls outside the day of the one before it, and the start of the day after it is mostly the
    // start of the day seen just before.
    QMap<QDateTime, qint64> counts;
    QDate day;
    QDateTime dayStart;
    QDateTime nextDayStart;
    qint64* dayCount = nullptr;
    const auto count = [&](const QDateTime& date) {
        if (!dayCount || date < dayStart || date >= nextDayStart) {
            const QDate local = calendar.date(date);
            const QDateTime start = calendar.startOfDay(local);
            nextDayStart = local.addDays(1) == day ? dayStart : calendar.startOfDay(local.addDays(1));
            day = local;
            dayStart = start;
            dayCount = &counts[dayStart];
        }
        ++*dayCount;
    };
    for (const CompletionRecord& c : completions)
        count(c.date);
    for (const ReviewLog& log : reviewLogs)
        count(log.date);
    return counts;
}

QSet<QDateTime> activeDays(const QMap<QDateTime, qint64>& countsByDay) {
    QSet<QDateTime> days;
    days.reserve(countsByDay.size());
    for (auto it = countsByDay.cbegin(); it != countsByDay.cend(); ++it)
        days.insert(it.key());
    return days;
}

QList<HeatCell> cells(const QMap<QDateTime, qint64>& countsByDay, const QDateTime& today, const Calendar& calendar) {
    const QDateTime t = calendar.startOfDay(today);
    const auto monday = calendar.addingDays(t, -calendar.mondayIndex(t));
    if (!monday)
        return {};
    const auto first = calendar.addingDays(*monday, -(weeks - 1) * 7);
    if (!first)
        return {};
    QList<HeatCell> out;
    out.reserve(weeks * 7);
    for (qint64 i = 0; i < weeks * 7; ++i) {
        const auto day = calendar.addingDays(*first, i);
        if (!day)
            continue;
        const qint64 count = countsByDay.value(*day, 0);
        out.append({*day, count, *day > t ? std::nullopt : std::optional<qint64>(level(count))});
    }
    return out;
}

} // namespace corvane::ActivityHeatmap
