#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane {

// An application in which the assistant is off. bundleID is the application id: on Linux the
// X11 WM_CLASS class of its windows.
struct ExcludedApp {
    QString bundleID;
    QString name;

    QString id() const { return bundleID; }
    bool operator==(const ExcludedApp&) const = default;

    // {"bundleID": ..., "name": ...}
    QJsonObject toJson() const {
        return QJsonObject{{QStringLiteral("bundleID"), bundleID}, {QStringLiteral("name"), name}};
    }
    // Both keys as texts, or no value; other keys are ignored.
    static std::optional<ExcludedApp> fromJson(const QJsonValue& json) {
        if (!json.isObject())
            return std::nullopt;
        const QJsonObject object = json.toObject();
        const QJsonValue id = object.value(QStringLiteral("bundleID"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        if (!id.isString() || !name.isString())
            return std::nullopt;
        return ExcludedApp{id.toString(), name.toString()};
    }
};

} // namespace corvane
