#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <optional>

// Tolerant readers of a model's reply: the first well-formed JSON object or array of objects anywhere in a
// text (with a trailing-comma repair), a key's string value by pattern, and a key's still-open string value
// while a reply streams. Pure functions; absence is the only failure. Scans go by UTF-16 code unit: every
// delimiter they look for is a single unit.
namespace corvane::JSONExtractor {

struct OpenString {
    QString text;
    bool isClosed = false;
    bool operator==(const OpenString&) const = default;
};

// With "{" and "}": the first balanced span that parses as an object. With "[" and "]": the first that parses
// as an array whose every element is an object.
std::optional<QJsonDocument> first(QStringView text, QChar opening, QChar closing);

std::optional<QJsonObject> firstObject(QStringView text);
std::optional<QJsonArray> firstObjectArray(QStringView text);

// The decoded string value after the first quoted occurrence of the key and a colon.
std::optional<QString> stringValue(const QString& key, const QString& text);

// For the first key, in order, whose first quoted occurrence is followed by a colon and an opening quote.
std::optional<OpenString> openStringValue(const QStringList& keys, QStringView text);

// Decodes what follows an opening quote, up to the closing quote or the end of the text.
OpenString decodingOpenString(QStringView rest);

} // namespace corvane::JSONExtractor
