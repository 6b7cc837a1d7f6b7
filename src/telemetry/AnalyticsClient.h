#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace corvane {

// An event as it is about to leave: its name, its timestamp and its properties.
struct AnalyticsEvent {
    QString name;
    QDateTime timestamp;
    QJsonObject properties;
    bool operator==(const AnalyticsEvent&) const = default;
};

// Sees every outgoing event, the client's own included; returns the event to send, or nothing to drop it.
using BeforeSend = std::function<std::optional<AnalyticsEvent>(AnalyticsEvent)>;
// Hears of each event the service accepted, as it left; an event refused or still waiting is not told.
using Delivered = std::function<void(const AnalyticsEvent&)>;

struct AnalyticsConfig {
    QString token;
    QUrl host;
    // Events queued before a send: 1 sends each event as soon as it is captured.
    int flushAt = 1;
    bool createsPersonProfiles = false;
    bool looksUpLocation = false;
    // Installs the crash handler and reports crashes of earlier runs as "$exception".
    bool capturesCrashes = false;
    BeforeSend beforeSend;
    Delivered delivered;
};

// The analytics client the telemetry drives: one per process, which can be set up, closed and set up
// again. Its methods may be called from any thread and never block on the network.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void setUp(const AnalyticsConfig& config) = 0;
    // Stops capturing and sending; a crash handler already installed stays.
    virtual void close() = 0;
    // Adds the client's own "$" properties and a timestamp, passes the hook, and sends what it returns.
    // What could not be sent yet waits for the next attempt, across a quit when the client keeps a queue.
    virtual void capture(const QString& name, const QJsonObject& properties) = 0;
};

} // namespace corvane
