/*
 * Makes journal records from events and converts them to and from JSON. of() turns the properties
 * into readable lines at once, so a record stores text and not the original values. toJson() and
 * fromJson() must agree on keys and types, because TelemetryJournal saves with one and loads with
 * the other.
 */
#include "kit/telemetry/TelemetryRecord.h"

#include "kit/app/ReferenceDate.h"
#include "kit/telemetry/TelemetryEvent.h"
#include "kit/telemetry/TelemetryFilter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QString lineValue(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("oui") : QStringLiteral("non");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 9.0e15 fit a double exactly (the limit is 2^53, about 9.007e15) and
        // print in full. QString::number(double) keeps six significant digits, so 1234567 would
        // otherwise read "1.23457e+06".
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

} // namespace

QString TelemetryRecord::title() const {
    return TelemetryEvent::title(name);
}

TelemetryRecord TelemetryRecord::of(const QString& eventName, const QJsonObject& properties,
                                    const QDateTime& date) {
    QStringList details;
    // With {"use": "copied", "challenge": false, "$os": "Linux"} the details are "challenge : non"
    // and "use : copied".
    if (eventName != TelemetryFilter::crashEventName()) {
        QStringList keys;
        for (const QString& key : properties.keys())
            if (!key.startsWith(QLatin1Char('$')))
                keys.append(key);
        std::sort(keys.begin(), keys.end());
        for (const QString& key : keys)
            details.append(key + QStringLiteral(" : ") + lineValue(properties.value(key)));
    }
    // Aggregate initialisation: the values must follow the order of the struct's fields.
    return TelemetryRecord{QUuid::createUuid(), date, eventName, details};
}

QJsonObject TelemetryRecord::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("date"), referenceSeconds(date)},
        {QStringLiteral("name"), name},
        {QStringLiteral("details"), QJsonArray::fromStringList(details)},
    };
}

// TelemetryJournal::load() drops its whole list when one record gives nothing here, so tightening
// these checks can cost the user older entries.
std::optional<TelemetryRecord> TelemetryRecord::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue date = object.value(QStringLiteral("date"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue details = object.value(QStringLiteral("details"));
    if (!id.isString() || !date.isDouble() || !name.isString() || !details.isArray())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // QUuid::fromString() returns a null id for malformed text, so this check rejects bad syntax
    // as well as an all-zero id.
    if (uuid.isNull())
        return std::nullopt;
    QStringList lines;
    for (const QJsonValue& line : details.toArray()) {
        if (!line.isString())
            return std::nullopt;
        lines.append(line.toString());
    }
    // The date can be a valid JSON number and still give no instant, which rejects the record too.
    const auto instant = instantFromReferenceSeconds(date.toDouble());
    if (!instant)
        return std::nullopt;
    return TelemetryRecord{uuid, *instant, name.toString(), lines};
}

} // namespace corvane
