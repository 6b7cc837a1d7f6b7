/*
 * Decides whether an event may leave and cleans what it carries. outcome() runs the steps in
 * order: allows() first, then strip(), then scrubbingCrash() for a crash, and last the journal
 * record. That record is built from the cleaned properties, so the journal never sees what was
 * removed.
 */
#include "kit/telemetry/TelemetryFilter.h"

#include "kit/telemetry/TelemetryEvent.h"

#include <QJsonArray>
#include <functional>

namespace corvane::TelemetryFilter {

namespace {

// Rewrites each object of a list property with `rewrite`; leaves the property alone unless it is a
// list of objects.
void rewriteObjects(QJsonObject& properties, const QString& key,
                    const std::function<void(QJsonObject&)>& rewrite) {
    // A missing key yields an undefined value, which is not an array, so nothing is inserted for
    // it.
    const QJsonValue value = properties.value(key);
    if (!value.isArray())
        return;
    const QJsonArray list = value.toArray();
    // The whole list is checked before any rewriting: a list such as [{...}, 3] keeps even its
    // first object unchanged.
    for (const QJsonValue& item : list)
        if (!item.isObject())
            return;
    QJsonArray rewritten;
    for (const QJsonValue& item : list) {
        // toObject() gives a copy, so edits reach the properties only through the new array
        // inserted at the end.
        QJsonObject object = item.toObject();
        rewrite(object);
        rewritten.append(object);
    }
    properties.insert(key, rewritten);
}

} // namespace

QString crashEventName() {
    return QStringLiteral("$exception");
}

const QSet<QString>& withheldProperties() {
    static const QSet<QString> keys{
        QStringLiteral("$timezone"),     QStringLiteral("$locale"),
        QStringLiteral("$screen_width"), QStringLiteral("$screen_height"),
        QStringLiteral("$network_wifi"), QStringLiteral("$network_cellular"),
    };
    return keys;
}

bool allows(const QString& eventName, const QDateTime& at, const TelemetryConsent& consent) {
    // Without a crashReportsSince date, consent alone decides. Product events have no date bound.
    if (eventName == crashEventName())
        return consent.crashReports && (!consent.crashReportsSince || at >= *consent.crashReportsSince);
    return consent.usageStatistics && TelemetryEvent::names().contains(eventName);
}

std::optional<Outcome> outcome(const QString& eventName, const QDateTime& at, const QJsonObject& properties,
                               const TelemetryConsent& consent) {
    if (!allows(eventName, at, consent))
        return std::nullopt;
    QJsonObject kept = strip(properties);
    if (eventName == crashEventName())
        kept = scrubbingCrash(kept);
    return Outcome{kept, TelemetryRecord::of(eventName, kept, at)};
}

QJsonObject strip(const QJsonObject& properties) {
    QJsonObject out = properties;
    // Removing an absent key does nothing, so events need not carry all of these.
    for (const QString& key : withheldProperties())
        out.remove(key);
    return out;
}

QJsonObject scrubbingCrash(const QJsonObject& properties) {
    QJsonObject out = properties;
    rewriteObjects(out, QStringLiteral("$exception_list"),
                   [](QJsonObject& exception) { exception.remove(QStringLiteral("value")); });
    rewriteObjects(out, QStringLiteral("$debug_images"), [](QJsonObject& image) {
        const QJsonValue file = image.value(QStringLiteral("code_file"));
        if (file.isString()) {
            const QString path = file.toString();
            // For "/usr/lib/libc.so.6" the last slash is at 8 and mid(9) gives "libc.so.6".
            // Without a slash lastIndexOf() returns -1, so mid(0) keeps the whole name.
            image.insert(QStringLiteral("code_file"), path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        }
    });
    return out;
}

} // namespace corvane::TelemetryFilter
