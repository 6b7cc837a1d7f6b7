#pragma once

#include "kit/models/CEFRLevel.h"
#include "kit/models/Language.h"
#include "kit/models/RawEnum.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace corvane {

// A string property value. It can only be made from a closed vocabulary (an enumeration's raw value,
// language codes, a level), so no free text (the user's, an application's or a file's name) can ever
// become a property.
class TelemetryWord {
public:
    template <RawEnum E> static TelemetryWord of(E value) { return TelemetryWord(rawValue(value)); }
    // The two-letter codes of the languages, sorted ascending and joined with ","; empty for none.
    static TelemetryWord languageCodes(const QList<Language>& languages);
    // The level's raw value, or "none".
    static TelemetryWord level(std::optional<CEFRLevel> level);

    const QString& text() const { return m_text; }
    bool operator==(const TelemetryWord&) const = default;

private:
    explicit TelemetryWord(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

// One property value of an event: a flag, a count or a word.
class TelemetryValue {
public:
    static TelemetryValue flag(bool value) { return TelemetryValue(value); }
    static TelemetryValue count(qint64 value) { return TelemetryValue(value); }
    static TelemetryValue word(TelemetryWord value) { return TelemetryValue(std::move(value)); }

    // The untyped value sent: the boolean, the integer or the word's text.
    QJsonValue wireValue() const;

    bool operator==(const TelemetryValue&) const = default;

private:
    using Storage = std::variant<bool, qint64, TelemetryWord>;
    explicit TelemetryValue(Storage value) : m_value(std::move(value)) {}
    Storage m_value;
};

// Where events come from; added to every event as "source".
enum class TelemetrySource { app, liveTest };

template <> struct RawEnumCases<TelemetrySource> {
    static constexpr std::array<RawEnumCase<TelemetrySource>, 2> cases{{
        {TelemetrySource::app, u"app"},
        {TelemetrySource::liveTest, u"live_test"},
    }};
};

} // namespace corvane
