#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace corvane {

// The calendar every learning rule counts days in: the user's time zone and the days of their weekend.
// A day starts at the zone's first instant of that date; adding n days keeps the local time of day
// (it is never n × 24 hours). Instants going in and out are UTC QDateTimes. A plain value, safe to copy
// to any thread.
class Calendar {
public:
    explicit Calendar(QTimeZone zone, QList<Qt::DayOfWeek> weekendDays = {Qt::Saturday, Qt::Sunday});

    // The system time zone and the weekend of the system locale.
    static Calendar current();

    const QTimeZone& timeZone() const { return m_zone; }

    // The local date of an instant.
    QDate date(const QDateTime& instant) const;
    // The first instant of the instant's local day.
    QDateTime startOfDay(const QDateTime& instant) const;
    QDateTime startOfDay(QDate date) const;
    // n calendar days later (earlier for a negative n) at the same local time; the start of a day steps to
    // the start of the other day, and a time of day that a clock change skips on the other day is read with
    // the offset before the change. None when it cannot be formed.
    std::optional<QDateTime> addingDays(const QDateTime& instant, qint64 days) const;
    // 1 for Sunday, 2 for Monday, up to 7 for Saturday.
    int weekday(const QDateTime& instant) const;
    // 0 for Monday up to 6 for Sunday.
    int mondayIndex(const QDateTime& instant) const { return (weekday(instant) + 5) % 7; }
    bool isWeekend(const QDateTime& instant) const;
    // Calendar days from the day of `from` to the day of `to`.
    qint64 daysBetween(const QDateTime& from, const QDateTime& to) const;

    bool operator==(const Calendar& other) const {
        return m_zone == other.m_zone && m_weekend == other.m_weekend;
    }

private:
    QTimeZone m_zone;
    QList<Qt::DayOfWeek> m_weekend;
};

// The clock of the learning services: the current instant, callable from any thread.
using Clock = std::function<QDateTime()>;
inline QDateTime systemNow() { return QDateTime::currentDateTimeUtc(); }

} // namespace corvane
