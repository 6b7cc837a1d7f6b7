#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace corvane::ReferenceDate {

// Instants are stored as seconds since 2001-01-01 00:00:00 UTC, a double.
inline QDateTime epoch() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()); }

inline double seconds(const QDateTime& instant) {
    return static_cast<double>(epoch().msecsTo(instant)) / 1000.0;
}

inline QDateTime instant(double seconds) {
    return epoch().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

} // namespace corvane::ReferenceDate
