#pragma once

#include "telemetry/AnalyticsClient.h"

#include <QObject>
#include <QThread>

namespace corvane {

class PostHogWorker;

// The live analytics client: speaks the service's public capture API ("POST <host>/i/v0/e/" with a JSON
// body of api_key, event, distinct_id, properties and timestamp) over https with certificate checks.
//
// Threads: the public methods may be called from any thread and return at once. Everything else, the
// before-send hook, the queue and the network, runs on the client's own thread, so neither a slow
// server nor the journal's file write ever holds up the GUI. Events are sent one at a time, in order; an
// event refused by a server error or an unreachable server stays queued (at most 100) and is tried
// again with the next event or after a growing delay. An event the service refuses for good (a 4xx
// other than 408 and 429) is dropped. The queue is kept in a file, so that what waits when the
// application quits goes at the next set-up, through the hook again (the consent of that moment).
// Closing drops the queue and its file, and with them what an earlier run left waiting when no set-up
// came first.
class PostHogClient final : public QObject, public AnalyticsClient {
    Q_OBJECT
public:
    // `crashDirectory`: where crash records are written and looked for; empty disables crash capture.
    // `queuePath`: the file of the events still to send; empty keeps them in memory only.
    explicit PostHogClient(const QString& crashDirectory = {}, const QString& queuePath = {});
    ~PostHogClient() override;

    void setUp(const AnalyticsConfig& config) override;
    void close() override;
    void capture(const QString& name, const QJsonObject& properties) override;

    // The anonymous id of this process: random, never stored, never tied to the user.
    QString distinctId() const { return m_distinctId; }

signals:
    // An event accepted by the service (2xx), or refused / not delivered with the HTTP status (0 when no
    // answer came).
    void delivered(const QString& eventName);
    void deliveryFailed(const QString& eventName, int httpStatus);

private:
    const QString m_crashDirectory;
    const QString m_queuePath;
    const QString m_distinctId;
    QThread m_thread;
    PostHogWorker* m_worker = nullptr;
};

} // namespace corvane
