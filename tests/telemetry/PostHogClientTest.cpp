#include "telemetry/PostHogClient.h"

#include "LoopbackHttpsServer.h"
#include "support/LogCapture.h"
#include "telemetry/PostHogBuildInfo.h"
#include "telemetry/PostHogTelemetry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::LoopbackHttpsServer;

namespace {

const TelemetryConsent usage{false, true, {}};

const TelemetryEvent translated = TelemetryEvent::assistUsed({WritingMode::translate,
                                                              TelemetryEvent::Use::replaced,
                                                              PanelFormat::sentence,
                                                              Language::french,
                                                              Language::english,
                                                              {},
                                                              false});
const TelemetryEvent started =
    TelemetryEvent::assistStarted(WritingMode::correct, TelemetryEvent::Entry::shortcut);
const TelemetryEvent downloaded =
    TelemetryEvent::modelDownloadEnded(TelemetryEvent::DownloadOutcome::completed);

// The live reporter and client against a host; the journal and the queue are real files, in a folder
// of their own or in one a former run left.
struct Live {
    explicit Live(const QUrl& host, const QString& folder = {})
        : path(folder.isEmpty() ? dir.path() : folder),
          journal(std::make_shared<TelemetryJournal>(path + "/journal.json")),
          client(std::make_shared<PostHogClient>(QString(), path + "/queue.json")),
          telemetry(TelemetryConfiguration::make("phc_test_token", host.toString()), journal,
                    TelemetrySource::liveTest, client) {}
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<TelemetryJournal> journal;
    std::shared_ptr<PostHogClient> client;
    PostHogTelemetry telemetry;

    QStringList journalNames() const {
        QStringList names;
        for (const TelemetryRecord& record : TelemetryJournal(path + "/journal.json").entries())
            names << record.name;
        return names;
    }
};

TEST(PostHogClientEndToEnd, RequestsCarryExactlyTheAllowedPropertiesAndTheJournalListsThem) {
    LoopbackHttpsServer server;
    Live live(server.url());
    QSignalSpy delivered(live.client.get(), &PostHogClient::delivered);
    live.telemetry.apply(usage);
    live.telemetry.record(translated);
    live.telemetry.record(started);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }));

    const auto& first = server.requests()[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/i/v0/e/");
    // As the service's own clients send it: an id per event, so that a retry is counted once.
    EXPECT_EQ(first.body.keys(),
              (QStringList{"api_key", "distinct_id", "event", "properties", "timestamp", "uuid"}));
    const QUuid firstId = QUuid::fromString(first.body["uuid"].toString());
    EXPECT_FALSE(firstId.isNull());
    EXPECT_NE(QUuid::fromString(server.requests()[1].body["uuid"].toString()), firstId);
    // Headers that say nothing of the machine or its user.
    EXPECT_EQ(first.headers.value("user-agent"), "Corvane/" + QByteArray(PostHogBuildInfo::version));
    EXPECT_EQ(first.headers.value("accept-language"), "*"); // Qt always sends one: the neutral one
    EXPECT_EQ(first.body["api_key"], "phc_test_token");
    EXPECT_EQ(first.body["event"], "assist_used");
    EXPECT_EQ(first.body["distinct_id"], live.client->distinctId());
    EXPECT_TRUE(QDateTime::fromString(first.body["timestamp"].toString(), Qt::ISODateWithMs).isValid());

    const QJsonObject properties = first.body["properties"].toObject();
    EXPECT_EQ(properties.keys(), (QStringList{"$geoip_disable", "$lib", "$lib_version", "$os",
                                              "$process_person_profile", "challenge", "format", "language",
                                              "mode", "model", "source", "target_language", "use"}));
    EXPECT_EQ(properties["$geoip_disable"], true);
    EXPECT_EQ(properties["$process_person_profile"], false);
    EXPECT_EQ(properties["language"], "fr");
    EXPECT_EQ(properties["target_language"], "en");
    EXPECT_EQ(properties["source"], "live_test");

    EXPECT_EQ(server.requests()[1].body["event"], "assist_started");
    EXPECT_EQ(server.requests()[1].body["distinct_id"], first.body["distinct_id"]);
    EXPECT_EQ(live.journalNames(), (QStringList{"assist_started", "assist_used"}));
}

TEST(PostHogClientEndToEnd, NothingLeavesWithoutUsageConsent) {
    LoopbackHttpsServer server;
    Live live(server.url());
    live.telemetry.record(translated); // no consent yet
    live.telemetry.apply({true, false, QDateTime::currentDateTimeUtc()});
    live.telemetry.record(translated); // crash reports only: the client runs, the event does not leave
    live.telemetry.apply({true, true, QDateTime::currentDateTimeUtc()});
    live.telemetry.record(downloaded);
    // Events leave in order: the first to arrive is the one recorded with usage consent.
    QSignalSpy delivered(live.client.get(), &PostHogClient::delivered);
    ASSERT_TRUE(delivered.wait(10'000));
    EXPECT_EQ(server.requests()[0].body["event"], "model_download_ended");
    EXPECT_EQ(live.journalNames(), QStringList{"model_download_ended"});

    live.telemetry.apply({});
    live.telemetry.record(started); // stopped again
    live.telemetry.apply(usage);
    live.telemetry.record(downloaded);
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests()[1].body["event"], "model_download_ended");
}

TEST(PostHogClientEndToEnd, ServerErrorKeepsTheEventAndListsItOnceTaken) {
    LoopbackHttpsServer server;
    server.setStatus(500);
    Live live(server.url());
    QSignalSpy failed(live.client.get(), &PostHogClient::deliveryFailed);
    QSignalSpy delivered(live.client.get(), &PostHogClient::delivered);
    live.telemetry.apply(usage);
    live.telemetry.record(translated);
    ASSERT_TRUE(failed.wait(10'000));
    EXPECT_EQ(failed[0][1].toInt(), 500);
    EXPECT_EQ(live.journalNames(), QStringList()) << "not taken yet: not listed as sent";

    // The service is back: the kept event goes first, with the next one.
    server.setStatus(200);
    live.telemetry.record(started);
    while (delivered.size() < 2)
        ASSERT_TRUE(delivered.wait(10'000));
    const auto& requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].body["event"], "assist_used");
    EXPECT_EQ(requests[2].body["event"], "assist_started");
    // The retry is the same event to the service: same id.
    EXPECT_EQ(requests[1].body["uuid"], requests[0].body["uuid"]);
    EXPECT_NE(requests[2].body["uuid"], requests[1].body["uuid"]);
    EXPECT_EQ(live.journalNames(), (QStringList{"assist_started", "assist_used"}));
}

// Offline at the quit: the event waits in the queue's file, is not listed as sent, and leaves at the
// next launch (same id, so the service counts it once) under the consent given then.
TEST(PostHogClientEndToEnd, AnEventWaitingAtTheQuitLeavesAtTheNextLaunch) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl down(QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    QTemporaryDir folder;
    {
        Live live(down, folder.path());
        QSignalSpy failed(live.client.get(), &PostHogClient::deliveryFailed);
        live.telemetry.apply(usage);
        live.telemetry.record(translated);
        ASSERT_TRUE(failed.wait(10'000));
        EXPECT_EQ(failed[0][1].toInt(), 0);
        EXPECT_EQ(live.journalNames(), QStringList());
    } // the quit
    ASSERT_TRUE(QFile::exists(folder.filePath("queue.json")));

    LoopbackHttpsServer server;
    {
        Live next(server.url(), folder.path());
        QSignalSpy delivered(next.client.get(), &PostHogClient::delivered);
        next.telemetry.apply(usage);
        ASSERT_TRUE(delivered.wait(10'000));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].body["event"], "assist_used");
        EXPECT_EQ(server.requests()[0].body["properties"].toObject()["language"], "fr");
        EXPECT_EQ(next.journalNames(), QStringList{"assist_used"});
        EXPECT_FALSE(QFile::exists(folder.filePath("queue.json"))) << "nothing waits any more";
    }

    // A launch whose consent no longer lets the event out drops it unsent, so no later consent sends it:
    // crash reports only (the hook refuses a usage event), or nothing shared at all.
    const struct {
        const char* name;
        TelemetryConsent consent;
        QString log;
    } launches[] = {
        {"crash reports only", {true, false, QDateTime::currentDateTimeUtc()}, {}},
        {"nothing shared",
         {},
         "app/info: Sharing is off: the telemetry events an earlier run left waiting are dropped unsent"},
    };
    for (const auto& launch : launches) {
        SCOPED_TRACE(launch.name);
        {
            Live offline(down, folder.path());
            QSignalSpy failed(offline.client.get(), &PostHogClient::deliveryFailed);
            offline.telemetry.apply(usage);
            offline.telemetry.record(started);
            ASSERT_TRUE(failed.wait(10'000));
        }
        ASSERT_TRUE(QFile::exists(folder.filePath("queue.json")));
        corvane::testing::LogCapture log;
        {
            Live later(server.url(), folder.path());
            later.telemetry.apply(launch.consent);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(folder.filePath("queue.json")); }));
        }
        EXPECT_EQ(server.requests().size(), 1);
        if (!launch.log.isEmpty())
            EXPECT_TRUE(log.lines().contains(launch.log)) << log.lines().join('\n').toStdString();
    }
}

// A refusal for good (HTTP 400) is dropped and never listed; the next event goes on.
TEST(PostHogClientEndToEnd, ARefusedEventIsNotListedAsSent) {
    LoopbackHttpsServer server;
    server.setStatus(400);
    Live live(server.url());
    QSignalSpy failed(live.client.get(), &PostHogClient::deliveryFailed);
    QSignalSpy delivered(live.client.get(), &PostHogClient::delivered);
    live.telemetry.apply(usage);
    live.telemetry.record(translated);
    ASSERT_TRUE(failed.wait(10'000));
    EXPECT_EQ(failed[0][1].toInt(), 400);
    server.setStatus(200);
    live.telemetry.record(started);
    ASSERT_TRUE(delivered.wait(10'000));
    EXPECT_EQ(server.requests().size(), 2) << "the refused event is not tried again";
    EXPECT_EQ(live.journalNames(), QStringList{"assist_started"});
    EXPECT_FALSE(QFile::exists(live.path + "/queue.json"));
}

TEST(PostHogClientEndToEnd, UnreachableServerKeepsTheEventUnlisted) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QUrl host(QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();

    Live live(host);
    QSignalSpy failed(live.client.get(), &PostHogClient::deliveryFailed);
    live.telemetry.apply(usage);
    live.telemetry.record(translated);
    ASSERT_TRUE(failed.wait(10'000));
    EXPECT_EQ(failed[0][1].toInt(), 0);
    EXPECT_EQ(live.journalNames(), QStringList());
}

TEST(PostHogClientEndToEnd, ASilentServerNeverHoldsUpTheCaller) {
    // The server answers nothing and runs on this very thread: if record() waited for the network, the
    // request could never even be read.
    LoopbackHttpsServer server;
    server.setStatus(0);
    auto live = std::make_unique<Live>(server.url());
    live->telemetry.apply(usage);
    live->telemetry.record(translated);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(live->journalNames(), QStringList()) << "no answer: not listed";
    live.reset(); // shutting down with a request in flight returns too
}

TEST(PostHogClientEndToEnd, UntrustedCertificateIsRefused) {
    // Same server, but a client whose trust store lacks the test certificate: the event never arrives.
    LoopbackHttpsServer server;
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration bare = saved;
    bare.setCaCertificates({});
    QSslConfiguration::setDefaultConfiguration(bare);
    {
        Live live(server.url());
        QSignalSpy failed(live.client.get(), &PostHogClient::deliveryFailed);
        live.telemetry.apply(usage);
        live.telemetry.record(translated);
        ASSERT_TRUE(failed.wait(10'000));
        EXPECT_TRUE(server.requests().isEmpty());
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}

} // namespace
