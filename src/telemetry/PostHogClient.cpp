/*
 * Queues analytics events, keeps them in a file and posts them one by one from a thread of their
 * own. The public client only forwards its calls to a worker on that thread, so the worker's state
 * needs no lock. A captured event passes the before-send hook, joins the queue, is saved and then
 * sent; the end of a request decides whether the queue moves on or waits for a retry. Set-up must
 * come before capture, since events that arrive without a configuration are dropped. Results
 * travel back to the client as queued calls.
 */
#include "telemetry/PostHogClient.h"

#include "kit/app/Log.h"
#include "telemetry/CrashHandler.h"
#include "telemetry/CrashRecord.h"
#include "telemetry/PostHogBuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

namespace corvane {

namespace {
constexpr int queueLimit = 100;
constexpr int firstRetryMs = 5'000;
constexpr int lastRetryMs = 300'000;
constexpr int transferTimeoutMs = 15'000;
} // namespace

// The client's state, touched only on the client's thread.
class PostHogWorker : public QObject {
public:
    // This runs on the thread that creates the client, before the move to the worker thread. The
    // network manager and the timer are therefore made later, on first use, where they belong.
    PostHogWorker(PostHogClient* client, QString distinctId, QString queuePath)
        : m_client(client), m_distinctId(std::move(distinctId)), m_queuePath(std::move(queuePath)) {}

    void setUp(const AnalyticsConfig& config, const QString& crashDirectory) {
        // The number goes up before the abort, because aborting can report the reply as finished
        // at once. The handler must already see itself as outdated, or it would treat the abort as
        // a failed delivery.
        ++m_generation;
        abortInFlight();
        m_config = config;
        m_backoffMs = 0;
        // The saved events must be read before crashes are collected: capturing a crash saves the
        // queue, which would overwrite the file with what an earlier run left in it. The
        // configuration must be in place as well, since restoring calls its hook.
        restoreSaved();
        if (config.capturesCrashes && !crashDirectory.isEmpty())
            collectCrashes(crashDirectory);
        // Restored events do not start a request by themselves, so this is needed when no crash
        // was captured.
        flush();
    }

    void close() {
        ++m_generation;
        abortInFlight();
        // Without a configuration both capture() and flush() return at once, so calls still on
        // their way to this thread have no effect.
        m_config.reset();
        m_queue.clear();
        // Once the file has been restored it only mirrors the queue, so the message is limited to
        // the time before that.
        if (!m_restored && !m_queuePath.isEmpty() && QFile::exists(m_queuePath))
            qCInfo(lcApp,
                   "Sharing is off: the telemetry events an earlier run left waiting are dropped unsent");
        m_restored = true; // what waited goes with the consent that let it out
        // Saving the empty queue is what removes the file.
        save();
        if (m_retry)
            m_retry->stop();
    }

    void capture(const QString& name, const QJsonObject& properties, const QDateTime& at) {
        if (!m_config)
            return;
        AnalyticsEvent event{name, at, properties};
        // The client's own properties; person profiles and location lookup stay off.
        event.properties.insert(QStringLiteral("$lib"), QStringLiteral("corvane"));
        event.properties.insert(QStringLiteral("$lib_version"),
                                QString::fromLatin1(PostHogBuildInfo::version));
        event.properties.insert(QStringLiteral("$os"), QStringLiteral("Linux"));
        event.properties.insert(QStringLiteral("$process_person_profile"), m_config->createsPersonProfiles);
        event.properties.insert(QStringLiteral("$geoip_disable"), !m_config->looksUpLocation);
        // The hook sees the event with the client's own properties already in it, and may change
        // it or return nothing to drop it. The event was moved into the call, so it has to be
        // taken back from the result.
        if (m_config->beforeSend) {
            auto kept = m_config->beforeSend(std::move(event));
            if (!kept)
                return;
            event = std::move(*kept);
        }
        // Its id goes with every attempt, so the service counts a retried event once even when an
        // attempt it did process timed out here.
        m_queue.append({std::move(event), QUuid::createUuid().toString(QUuid::WithoutBraces)});
        while (m_queue.size() > queueLimit)
            m_queue.removeFirst();
        // Saving comes before sending, so an event whose request is cut off by the end of the
        // process is still on disk.
        save();
        flush();
    }

private:
    struct Queued {
        AnalyticsEvent event;
        QString uuid;
    };

    // The events a former run left waiting, once per process, ahead of this run's: each passes the
    // hook again, under the consent given now.
    void restoreSaved() {
        if (m_restored || m_queuePath.isEmpty())
            return;
        m_restored = true;
        QFile file(m_queuePath);
        if (!file.exists())
            return;
        QList<Queued> saved;
        // A file that cannot be opened or parsed gives a document without an array; the loop below
        // then has nothing to do.
        const QJsonDocument document =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
        if (!document.isArray())
            qCWarning(lcApp, "Telemetry queue unreadable, what it held is dropped");
        for (const QJsonValue& value : document.array()) {
            const QJsonObject entry = value.toObject();
            AnalyticsEvent event{
                entry.value(QStringLiteral("event")).toString(),
                QDateTime::fromString(entry.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs),
                entry.value(QStringLiteral("properties")).toObject()};
            // The stored id is kept rather than made anew. An event that the service took just
            // before the earlier run ended can thus still be recognised as the same one.
            const QString uuid = entry.value(QStringLiteral("uuid")).toString();
            if (event.name.isEmpty() || !event.timestamp.isValid() || uuid.isEmpty())
                continue;
            if (m_config->beforeSend) {
                auto kept = m_config->beforeSend(std::move(event));
                if (!kept)
                    continue;
                event = std::move(*kept);
            }
            saved.append({std::move(event), uuid});
        }
        m_queue = saved + m_queue;
        while (m_queue.size() > queueLimit)
            m_queue.removeFirst();
        if (!saved.isEmpty())
            qCInfo(lcApp, "%lld telemetry events of an earlier run to send", qlonglong(saved.size()));
        // Writing the file again takes out the entries that were damaged or that the hook refused.
        save();
    }

    // Writes the queue as it is now (no file once it is empty).
    void save() const {
        if (m_queuePath.isEmpty())
            return;
        if (m_queue.isEmpty()) {
            QFile::remove(m_queuePath);
            return;
        }
        QJsonArray entries;
        for (const Queued& queued : m_queue)
            entries.append(QJsonObject{
                {QStringLiteral("event"), queued.event.name},
                {QStringLiteral("timestamp"), queued.event.timestamp.toUTC().toString(Qt::ISODateWithMs)},
                {QStringLiteral("properties"), queued.event.properties},
                {QStringLiteral("uuid"), queued.uuid},
            });
        QDir().mkpath(QFileInfo(m_queuePath).absolutePath());
        // QSaveFile writes to a temporary file and replaces the old one on commit, so a failure
        // halfway leaves the former queue intact. The events stay in memory in either case.
        QSaveFile file(m_queuePath);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
            qCWarning(lcApp, "Telemetry queue not saved: %s", qUtf8Printable(file.errorString()));
    }

    void collectCrashes(const QString& directory) {
        // The client installs the crash handler before it posts this work, so this process's own
        // record may already be among the files and has to be passed over.
        const QString own = CrashHandler::ownRecordPath();
        const QDir dir(directory);
        const QStringList files = dir.entryList(
            {QStringLiteral("*") + QLatin1String(CrashHandler::recordSuffix)}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            const QString path = dir.filePath(name);
            if (path == own)
                continue;
            // A running instance's record is left alone; the others are read once, never reported twice
            // whether they are sent or refused.
            const std::optional<QByteArray> bytes = CrashHandler::takeRecord(path);
            if (!bytes)
                continue;
            if (auto record = CrashRecord::parse(*bytes)) {
                qCInfo(lcApp, "Crash of an earlier run found (signal %d)", record->signal);
                // The event carries the time of the crash, not of this launch, and goes through
                // the hook like any other.
                capture(QStringLiteral("$exception"), record->exceptionProperties(), record->time);
            }
        }
    }

    void flush() {
        // One request runs at a time; its end calls flush() again for the next event.
        if (!m_config || m_inFlight || m_queue.isEmpty())
            return;
        // With flushAt at 3, two waiting events stay put. After a failed attempt the backoff is
        // above zero, and a retry goes ahead however few there are.
        if (m_queue.size() < qMax(1, m_config->flushAt) && m_backoffMs == 0)
            return;
        const QUrl host = m_config->host;
        if (host.scheme() != QLatin1String("https")) {
            // Never in the clear, whatever the caller passed.
            m_queue.clear();
            save();
            return;
        }
        QUrl url = host;
        // A host may bring its own path: "/relay" becomes "/relay/i/v0/e/", and an empty path
        // becomes "/i/v0/e/".
        QString path = host.path();
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        url.setPath(path + QStringLiteral("i/v0/e/"));

        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // Nothing about the machine or its user: Qt would otherwise send Qt's own agent and the system
        // locale. Qt always sends an Accept-Language, so it gets the neutral "*".
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("Corvane/") + QLatin1String(PostHogBuildInfo::version));
        request.setRawHeader("Accept-Language", "*");
        request.setTransferTimeout(transferTimeoutMs);
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        const Queued& event = m_queue.first();
        QNetworkReply* reply = m_network->post(request, body(event));
        m_inFlight = reply;
        const quint64 generation = m_generation;
        // The name is copied because the queue may have changed by the time the reply ends.
        const QString name = event.event.name;
        connect(reply, &QNetworkReply::finished, this, [this, reply, generation, name] {
            // This stands before the check so that outdated replies are freed too. Deletion waits
            // for the event loop, so the reply can still be read below.
            reply->deleteLater();
            if (generation != m_generation)
                return; // closed or set up again meanwhile
            // The pointer must be cleared first, since flush() would otherwise take the ended
            // request for a running one and send nothing more.
            m_inFlight = nullptr;
            finished(reply, name);
        });
    }

    void finished(QNetworkReply* reply, const QString& name) {
        // When no answer came the attribute is missing and the status is 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            const AnalyticsEvent sent = m_queue.takeFirst().event;
            save();
            m_backoffMs = 0;
            if (m_config->delivered)
                m_config->delivered(sent);
            notify([name](PostHogClient* c) { emit c->delivered(name); });
            flush();
            return;
        }
        notify([name, status](PostHogClient* c) { emit c->deliveryFailed(name, status); });
        // A 503 keeps the event for another try, while a 400 removes it so that it does not block
        // those behind it.
        const bool retryable = status == 0 || status == 408 || status == 429 || status >= 500;
        if (!retryable) {
            // The service will never take this one.
            qCWarning(lcApp, "Telemetry event refused by the service (HTTP %d)", status);
            m_queue.removeFirst();
            save();
            flush();
            return;
        }
        qCInfo(lcApp, "Telemetry not delivered, kept for later: %s", qUtf8Printable(reply->errorString()));
        // The delays run 5, 10, 20, 40, 80 and 160 seconds and then stay at 300, as 320 would pass
        // the limit.
        m_backoffMs = m_backoffMs == 0 ? firstRetryMs : qMin(m_backoffMs * 2, lastRetryMs);
        if (!m_retry) {
            m_retry = new QTimer(this);
            m_retry->setSingleShot(true);
            connect(m_retry, &QTimer::timeout, this, [this] { flush(); });
        }
        // Starting a running timer restarts it, so a failure in the meantime moves the retry back.
        m_retry->start(m_backoffMs);
    }

    // Token and distinct id are filled in at sending time, so a restored event goes out under the
    // present configuration and this process's id.
    QByteArray body(const Queued& queued) const {
        const AnalyticsEvent& event = queued.event;
        const QJsonObject object{
            {QStringLiteral("api_key"), m_config->token},
            {QStringLiteral("event"), event.name},
            {QStringLiteral("uuid"), queued.uuid},
            {QStringLiteral("distinct_id"), m_distinctId},
            {QStringLiteral("properties"), event.properties},
            {QStringLiteral("timestamp"), event.timestamp.toUTC().toString(Qt::ISODateWithMs)},
        };
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    void abortInFlight() {
        if (QNetworkReply* reply = m_inFlight) {
            // Cleared before the abort for the same reason as the generation: the finished signal
            // may arrive inside the call.
            m_inFlight = nullptr;
            reply->abort();
        }
    }

    // The client lives on another thread, so its signals are emitted there through its event loop.
    template <class F> void notify(F f) {
        PostHogClient* client = m_client;
        QMetaObject::invokeMethod(
            client, [client, f] { f(client); }, Qt::QueuedConnection);
    }

    PostHogClient* const m_client;
    const QString m_distinctId;
    const QString m_queuePath;
    bool m_restored = false;
    std::optional<AnalyticsConfig> m_config;
    QList<Queued> m_queue;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_inFlight;
    QTimer* m_retry = nullptr;
    // Zero means that no retry is pending on account of a failure; set-up and a successful
    // delivery reset it.
    int m_backoffMs = 0;
    quint64 m_generation = 0;
};

PostHogClient::PostHogClient(const QString& crashDirectory, const QString& queuePath)
    : m_crashDirectory(crashDirectory), m_queuePath(queuePath),
      m_distinctId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // The worker gets no parent, because Qt does not move an object that has one to another
    // thread.
    m_worker = new PostHogWorker(this, m_distinctId, m_queuePath);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("telemetry"));
    m_thread.start();
}

PostHogClient::~PostHogClient() {
    // Waiting is required: the worker holds a plain pointer to this client, and a QThread must not
    // be destroyed while it runs. Events still queued remain in the file, if there is one.
    m_thread.quit();
    m_thread.wait();
}

void PostHogClient::setUp(const AnalyticsConfig& config) {
    // The handler is installed on the calling (GUI) thread, which gets the alternate stack with it.
    if (config.capturesCrashes && !m_crashDirectory.isEmpty())
        CrashHandler::install(m_crashDirectory);
    // Calls posted from one thread run in the order they were made, so a close() followed by a
    // setUp() keeps its meaning.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, config, dir = m_crashDirectory] { worker->setUp(config, dir); },
        Qt::QueuedConnection);
}

void PostHogClient::close() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->close(); }, Qt::QueuedConnection);
}

void PostHogClient::capture(const QString& name, const QJsonObject& properties) {
    // The time is taken here, so a busy worker does not shift it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, name, properties, now] { worker->capture(name, properties, now); },
        Qt::QueuedConnection);
}

} // namespace corvane
