#pragma once

#include "kit/telemetry/TelemetryConsent.h"
#include "kit/telemetry/TelemetryRecord.h"

#include <QJsonObject>
#include <QSet>
#include <optional>

namespace corvane {

// Decides, for each event about to leave the machine, whether it may, what it loses and what the
// journal keeps of it. Pure functions: safe on any thread.
namespace TelemetryFilter {

// The name under which the analytics client reports a crash.
QString crashEventName();
// Device properties the client adds by itself and that never leave: time zone, locale, screen size,
// network kind.
const QSet<QString>& withheldProperties();

struct Outcome {
    QJsonObject properties;
    TelemetryRecord record;
};

// A crash passes with crash consent when it is not older than the consent (inclusive bound); any other
// event passes with usage consent when it is one of the six product events.
bool allows(const QString& eventName, const QDateTime& at, const TelemetryConsent& consent);
// Nothing when the event must not leave; else the stripped (and, for a crash, scrubbed) properties with
// the journal record.
std::optional<Outcome> outcome(const QString& eventName, const QDateTime& at, const QJsonObject& properties,
                               const TelemetryConsent& consent);
QJsonObject strip(const QJsonObject& properties);
// Removes every exception's "value" (its message) and cuts every debug image's "code_file" to its base
// name. A property of another shape is left as it is.
QJsonObject scrubbingCrash(const QJsonObject& properties);

} // namespace TelemetryFilter

} // namespace corvane
