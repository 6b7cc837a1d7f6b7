#pragma once

#include <QDate>
#include <QString>

// Numbers and dates as French typography writes them, whatever the machine's locale.
namespace corvane::FrenchFormat {

// Groups of three digits separated by U+202F (narrow no-break space); a negative takes U+2212.
// 1234567 → "1 234 567", −42 → "−42".
QString groupedNumber(qint64 value);

// "d MMM" with French abbreviated month names: "3 mars", "14 janv.".
QString dayAndShortMonth(QDate date);

} // namespace corvane::FrenchFormat
