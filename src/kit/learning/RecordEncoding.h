#pragma once

#include "kit/app/ReferenceDate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace corvane {

// The stored forms shared by the keyed (JSON) form of the learning records and by the database.

// Canonical 36-character text with upper-case hexadecimal digits.
QString uuidText(const QUuid& id);
// Exactly 36 characters in the canonical layout, digits in either case.
std::optional<QUuid> uuidFromText(QStringView text);
std::optional<QUuid> uuidFromText(QLatin1StringView text);

// A card's options and rationales: a JSON array of strings and a JSON object of strings (keys in ascending
// order). Anything of another shape reads as no value.
QJsonObject stringObject(const QMap<QString, QString>& map);
std::optional<QStringList> stringListFromJson(const QJsonValue& json);
std::optional<QMap<QString, QString>> stringMapFromJson(const QJsonValue& json);

// Readers of the keyed form: a missing key, or a value of another type, gives no value.
namespace keyed {
std::optional<QString> string(const QJsonObject& object, QLatin1StringView key);
std::optional<qint64> integer(const QJsonObject& object, QLatin1StringView key);
std::optional<bool> boolean(const QJsonObject& object, QLatin1StringView key);
std::optional<QUuid> uuid(const QJsonObject& object, QLatin1StringView key);
std::optional<QDateTime> instant(const QJsonObject& object, QLatin1StringView key);
// A key that is missing or null.
bool isAbsent(const QJsonObject& object, QLatin1StringView key);
} // namespace keyed

} // namespace corvane
