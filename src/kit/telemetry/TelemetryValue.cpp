/*
 * Builds the words that take more than one enumeration value, and unwraps a stored value into
 * plain JSON.
 */
#include "kit/telemetry/TelemetryValue.h"

#include <QStringList>
#include <algorithm>

namespace corvane {

TelemetryWord TelemetryWord::languageCodes(const QList<Language>& languages) {
    QStringList codes;
    for (Language language : languages)
        codes.append(rawValue(language));
    // Sorting hides the order of the list: fr, en and en, fr both give "en,fr". Duplicates stay.
    std::sort(codes.begin(), codes.end());
    return TelemetryWord(codes.join(QLatin1Char(',')));
}

TelemetryWord TelemetryWord::level(std::optional<CEFRLevel> level) {
    return TelemetryWord(level ? rawValue(*level) : QStringLiteral("none"));
}

QJsonValue TelemetryValue::wireValue() const {
    return std::visit(
        [](const auto& value) -> QJsonValue {
            using T = std::decay_t<decltype(value)>;
            // A word is no JSON type, so its text stands in; bool and qint64 convert directly.
            if constexpr (std::is_same_v<T, TelemetryWord>)
                return value.text();
            else
                return QJsonValue(value);
        },
        m_value);
}

} // namespace corvane
