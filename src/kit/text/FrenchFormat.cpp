/*
 * Groups digits by hand and takes month names from a fixed Qt locale.
 */
#include "kit/text/FrenchFormat.h"

#include <QLocale>

namespace corvane::FrenchFormat {

QString groupedNumber(qint64 value) {
    // Adding 1 before negating keeps the smallest qint64 from overflowing: -42 gives 41 + 1.
    const quint64 magnitude = value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
    const QString digits = QString::number(magnitude);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits remains: in 1234567, at i = 1 and i =
        // 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QChar(0x202F);
        grouped += digits[i];
    }
    return value < 0 ? QChar(0x2212) + grouped : grouped;
}

QString dayAndShortMonth(QDate date) {
    // The locale's data is built into Qt: the same on every machine.
    static const QLocale french(QLocale::French, QLocale::France);
    return french.toString(date, QStringLiteral("d MMM"));
}

} // namespace corvane::FrenchFormat
