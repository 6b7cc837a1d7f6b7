#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace corvane {

// One line of the telemetry journal: what one event carried when it left the machine.
struct TelemetryRecord {
    QUuid id;
    QDateTime date;      // the event's timestamp, as the client stamped it
    QString name;        // wire name, or "$exception" for a crash report
    QStringList details; // "key : value" lines

    // The French title of the entry.
    QString title() const;

    // Drops the "$" properties, sorts the rest by key and writes one "key : value" line each (flags as
    // "oui"/"non"); a crash report gets no details at all. Fresh random id.
    static TelemetryRecord of(const QString& eventName, const QJsonObject& properties, const QDateTime& date);

    // {"id": upper-case UUID, "date": seconds since 2001-01-01 UTC, "name", "details"}.
    QJsonObject toJson() const;
    // Every key present with its type, else nothing.
    static std::optional<TelemetryRecord> fromJson(const QJsonValue& json);

    bool operator==(const TelemetryRecord&) const = default;
};

} // namespace corvane
