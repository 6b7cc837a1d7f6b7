#include "kit/learning/Calendar.h"

#include <QLocale>

namespace corvane {

Calendar::Calendar(QTimeZone zone, QList<Qt::DayOfWeek> weekendDays)
    : m_zone(std::move(zone)), m_weekend(std::move(weekendDays)) {}

Calendar Calendar::current() {
    const QList<Qt::DayOfWeek> working = QLocale::system().weekdays();
    QList<Qt::DayOfWeek> weekend;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        if (!working.contains(Qt::DayOfWeek(day)))
            weekend.append(Qt::DayOfWeek(day));
    return Calendar(QTimeZone::systemTimeZone(), weekend);
}

QDate Calendar::date(const QDateTime& instant) const { return instant.toTimeZone(m_zone).date(); }

QDateTime Calendar::startOfDay(const QDateTime& instant) const { return startOfDay(date(instant)); }

QDateTime Calendar::startOfDay(QDate date) const { return date.startOfDay(m_zone).toUTC(); }

std::optional<QDateTime> Calendar::addingDays(const QDateTime& instant, qint64 days) const {
    if (!instant.isValid())
        return std::nullopt;
    // Step the date, never the clock: where a clock change skips midnight, time arithmetic lands in the
    // day before.
    const QDateTime local = instant.toTimeZone(m_zone);
    const QDate target = local.date().addDays(days);
    const QDateTime targetStart = target.isValid() ? target.startOfDay(m_zone) : QDateTime();
    if (!targetStart.isValid())
        return std::nullopt;
    if (instant == startOfDay(local.date()))
        return targetStart.toUTC();
    QDateTime moved(target, local.time(), m_zone);
    if (!moved.isValid()) {
        // The time of day is skipped on that date: read it with the offset in force before the change.
        const int offsetBefore = targetStart.addSecs(-1).toTimeZone(m_zone).offsetFromUtc();
        moved = QDateTime(target, local.time(), Qt::OffsetFromUTC, offsetBefore);
    }
    return moved.toUTC();
}

int Calendar::weekday(const QDateTime& instant) const {
    // Qt counts Monday 1 to Sunday 7.
    return date(instant).dayOfWeek() % 7 + 1;
}

bool Calendar::isWeekend(const QDateTime& instant) const {
    return m_weekend.contains(Qt::DayOfWeek(date(instant).dayOfWeek()));
}

qint64 Calendar::daysBetween(const QDateTime& from, const QDateTime& to) const {
    return date(from).daysTo(date(to));
}

} // namespace corvane
