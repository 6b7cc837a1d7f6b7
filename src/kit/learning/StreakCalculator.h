#pragma once

#include "kit/learning/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace corvane {

// Consecutive days of practice.
struct StreakStatus {
    struct WeekDay {
        qint64 index = 0; // 0 for Monday up to 6 for Sunday; also its id
        QString letter;
        bool isDone = false;
        bool isToday = false;
        qint64 id() const { return index; }
        bool operator==(const WeekDay&) const = default;
    };

    qint64 current = 0;
    qint64 longest = 0;
    bool isTodayDone = false;
    QList<WeekDay> week; // Monday to Sunday of the week that holds today

    static StreakStatus empty() { return {}; }
    bool operator==(const StreakStatus&) const = default;
};

namespace StreakCalculator {

// The active days are the starts of the days with at least one use or review answer, in the same
// calendar. A streak stays alive through a day not yet practised; with weekend protection, an inactive
// weekend day is stepped over (an active one always counts).
StreakStatus status(const QSet<QDateTime>& activeDays, const QDateTime& today, bool protectsWeekend,
                    const Calendar& calendar);

} // namespace StreakCalculator

} // namespace corvane
