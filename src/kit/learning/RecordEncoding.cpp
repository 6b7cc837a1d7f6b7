/*
 * Turns UUIDs, string collections and JSON fields into the forms the learning records are stored
 * in, and back. Reading is strict and puts no default in place of a bad value: a wrong shape comes
 * back as nullopt, so the caller decides whether to refuse the record. The keyed readers each look
 * up one key, and uuid builds on string and then on the layout check.
 */
#include "kit/learning/RecordEncoding.h"

#include <QJsonArray>

#include <cmath>

namespace corvane {

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

namespace {
// A template so that UTF-16 and Latin-1 views share one check. Both callers run it before
// QUuid::fromString, which also takes braces and answers a failure with a null UUID instead of no
// value.
template <typename Text> bool hasUuidLayout(const Text& text) {
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = QChar(text[i]).unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return false;
    }
    return true;
}
} // namespace

std::optional<QUuid> uuidFromText(QStringView text) {
    if (!hasUuidLayout(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QUuid> uuidFromText(QLatin1StringView text) {
    if (!hasUuidLayout(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

QJsonObject stringObject(const QMap<QString, QString>& map) {
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

std::optional<QStringList> stringListFromJson(const QJsonValue& json) {
    if (!json.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& value : json.toArray()) {
        if (!value.isString())
            return std::nullopt;
        list.append(value.toString());
    }
    return list;
}

std::optional<QMap<QString, QString>> stringMapFromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = json.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a string refuses the whole map, so a caller does not get a partly
        // read one.
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

namespace keyed {

std::optional<QString> string(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> integer(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The first test refuses NaN and fractions such as 2.5. The second stays under 2^53, about
    // 9.007e15, up to which a double holds each integer exactly, and keeps the cast to qint64 in
    // range.
    if (number != std::floor(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<bool> boolean(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QUuid> uuid(const QJsonObject& object, QLatin1StringView key) {
    const auto text = string(object, key);
    return text ? uuidFromText(*text) : std::nullopt;
}

std::optional<QDateTime> instant(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return instantFromReferenceSeconds(value.toDouble());
}

// Lets a caller tell an optional field left out from one present with a wrong type, which the
// readers above both report as nullopt.
bool isAbsent(const QJsonObject& object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}

} // namespace keyed

} // namespace corvane
