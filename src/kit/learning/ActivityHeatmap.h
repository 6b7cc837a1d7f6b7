#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/CompletionRecord.h"
#include "kit/learning/ReviewLog.h"

#include <QMap>
#include <QSet>

namespace corvane {

// One day of the heat map, identified by its date.
struct HeatCell {
    QDateTime date; // start of the day
    qint64 count = 0;
    std::optional<qint64> level; // 0 to 4; absent after today

    bool operator==(const HeatCell&) const = default;
};

namespace ActivityHeatmap {

inline constexpr qint64 weeks = 20;

qint64 level(qint64 count);
// Uses and review answers per day, keyed by the start of the day; days without activity have no entry.
QMap<QDateTime, qint64> countsByDay(const QList<CompletionRecord>& completions, const QList<ReviewLog>& reviewLogs,
                                    const Calendar& calendar);
// The days of the map above as a set, the active days of the streak rules.
QSet<QDateTime> activeDays(const QMap<QDateTime, qint64>& countsByDay);
// 20 weeks of 7 days, Monday first, oldest first; the last week is the one that holds today.
QList<HeatCell> cells(const QMap<QDateTime, qint64>& countsByDay, const QDateTime& today, const Calendar& calendar);

} // namespace ActivityHeatmap

} // namespace corvane
