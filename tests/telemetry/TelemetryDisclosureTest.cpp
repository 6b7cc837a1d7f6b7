/*
 * Drives a real client against a loopback HTTPS server and compares the property names that arrive
 * with the facts that the disclosure declares. The product events go through the telemetry object
 * and the crash report straight through the client both share, so one server receives everything.
 * The received names are sorted into two sets, statistics and crash, and each is compared with its
 * facts in both directions. Last, the wording of the four texts is searched for the words of the
 * facts that concern them.
 */
#include "kit/telemetry/TelemetryDisclosure.h"

#include "LoopbackHttpsServer.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/telemetry/TelemetrySummary.h"
#include "telemetry/CrashRecord.h"
#include "telemetry/PostHogClient.h"
#include "telemetry/PostHogTelemetry.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::LoopbackHttpsServer;
namespace D = TelemetryDisclosure;

namespace {

// Flattens the facts into one set: a fact may name several properties, and a property named by two
// facts counts once.
QSet<QString> keysOf(const QList<D::Fact>& facts) {
    QSet<QString> keys;
    for (const D::Fact& fact : facts)
        for (const QString& key : fact.properties)
            keys.insert(key);
    return keys;
}

} // namespace

// The consent texts of both windows against what the live client really sends: every property that
// leaves under a consent is named by one of its facts (or only tells the service how to treat the event),
// every fact names something that does leave, and both windows' texts say every fact.
TEST(TelemetryDisclosure, TheConsentTextsSayWhatTheClientSends) {
    LoopbackHttpsServer server;
    QTemporaryDir dir;
    auto journal = std::make_shared<TelemetryJournal>();
    auto client = std::make_shared<PostHogClient>();
    PostHogTelemetry telemetry(TelemetryConfiguration::make("phc_test", server.url().toString()), journal,
                               TelemetrySource::app, client);
    const QDateTime since = QDateTime::currentDateTimeUtc().addSecs(-1);
    // Both consents start one second in the past, so the events and the crash time below fall
    // after them.
    telemetry.apply({true, true, since});

    // Every product event with all it can carry, the launch summary of default settings included.
    AppSettings settings(std::make_shared<InMemorySettingsStore>());
    // Only property names are compared later, so these values matter for the properties they bring
    // along. A new event or optional property has to be added here, or the comparison never sees
    // it.
    const QList<TelemetryEvent> events = {
        TelemetryEvent::appLaunched(telemetrySummary(settings)),
        TelemetryEvent::onboardingEnded({true, OnboardingStep::download, true, true, true, true, false}),
        TelemetryEvent::assistStarted(WritingMode::correct, TelemetryEvent::Entry::shortcut),
        TelemetryEvent::assistUsed({WritingMode::translate, TelemetryEvent::Use::replaced,
                                    PanelFormat::sentence, Language::french, Language::english, 3, true}),
        TelemetryEvent::assistFailed(WritingMode::rephrase, TelemetryEvent::FailureReason::generationFailed),
        TelemetryEvent::modelDownloadEnded(TelemetryEvent::DownloadOutcome::failed),
    };
    for (const TelemetryEvent& event : events)
        telemetry.record(event);
    // A crash report as the client reports the record of an earlier run.
    CrashRecord crash;
    crash.signal = 11;
    crash.time = QDateTime::currentDateTimeUtc();
    // Both frames lie between 0x1000 and 0x9000, and the callback below answers the same 20 bytes
    // for every argument, so no real binary is needed.
    crash.mappings = {{0x1000, 0x9000, 0, QStringLiteral("/usr/bin/corvane")}};
    crash.frames = {0x1234, 0x2345};
    client->capture(QStringLiteral("$exception"),
                    crash.exceptionProperties([](const QString&) { return QByteArray(20, '\x2a'); }));
    // Six events and one crash make seven requests. Stopping here matters: with some missing, the
    // "never said" checks could pass on an incomplete set.
    ASSERT_TRUE(server.waitForRequests(int(events.size()) + 1));

    QSet<QString> usageSent, crashSent;
    for (const auto& request : server.requests()) {
        const QStringList keys = request.body["properties"].toObject().keys();
        QSet<QString>& sent = request.body["event"] == "$exception" ? crashSent : usageSent;
        sent.unite(QSet<QString>(keys.begin(), keys.end()));
    }
    const QSet<QString> instructions(D::instructions().begin(), D::instructions().end());
    const QSet<QString> common = keysOf(D::everyEvent());
    const QSet<QString> usageSaid = keysOf(D::usageStatistics()) + common + instructions;
    const QSet<QString> crashSaid = keysOf(D::crashReport()) + common + instructions;
    // With {a, b} sent and {a, c} said, b fails in this direction and c in the reverse one below.
    EXPECT_EQ(QSet<QString>(usageSent - usageSaid), QSet<QString>())
        << "sent with the statistics, never said";
    EXPECT_EQ(QSet<QString>(crashSent - crashSaid), QSet<QString>()) << "sent with a crash, never said";
    EXPECT_EQ(QSet<QString>(keysOf(D::usageStatistics()) - usageSent), QSet<QString>()) << "said, never sent";
    EXPECT_EQ(QSet<QString>(keysOf(D::crashReport()) - crashSent), QSet<QString>()) << "said, never sent";
    // Unions are compared: a common property has to appear in some crash request and in some
    // statistics request, not in each one.
    EXPECT_EQ(QSet<QString>(common - crashSent), QSet<QString>());
    EXPECT_EQ(QSet<QString>(common - usageSent), QSet<QString>());

    struct Text {
        const char* name;
        QString text;
        QList<D::Fact> facts;
    };
    const QList<D::Fact> crashFacts = D::everyEvent() + D::crashReport();
    const QList<D::Fact> usageFacts = D::everyEvent() + D::usageStatistics();
    for (const Text& t : {Text{"onboarding crash", D::crashReportDetail(), crashFacts},
                          Text{"settings crash", D::crashReportHint(), crashFacts},
                          Text{"onboarding usage", D::usageStatisticsDetail(), usageFacts},
                          Text{"settings usage", D::usageStatisticsHint(), usageFacts}}) {
        // The words are looked for literally, apart from case, so a fact and the texts that say it
        // must be reworded together.
        for (const D::Fact& fact : t.facts)
            EXPECT_TRUE(t.text.contains(fact.words, Qt::CaseInsensitive))
                << t.name << ": " << qPrintable(fact.words);
        // Case counts here, unlike above: "Mac" does not match "macOS", hence both entries, and a
        // lowercase "machine" stays allowed.
        for (const char* unsent : {"type d'ordinateur", "Mac", "macOS"})
            EXPECT_FALSE(t.text.contains(QLatin1String(unsent))) << t.name;
    }
}
