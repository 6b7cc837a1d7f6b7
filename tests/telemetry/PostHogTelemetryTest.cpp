/*
 * Checks the reporter's consent rules without a network, by giving it a client that records calls
 * and runs events through the hook on demand. A test applies a consent, records or injects events,
 * then compares the client's calls, what the hook let out and what the journal lists. Capturing
 * and delivering are separate steps, so a test can change the consent or the event in between. Log
 * lines are checked through LogCapture.
 */
#include "telemetry/PostHogTelemetry.h"

#include "support/LogCapture.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Fixed time given to captured events and used as the crash consent's date, so that the age
// comparisons don't depend on the clock.
const QDateTime T0 = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Plays the analytics client: remembers the calls, and passes events through the installed hook the
// way the live client does, keeping what the hook lets out; the service takes every event sent.
struct RecordingClient final : AnalyticsClient {
    QStringList calls;
    std::optional<AnalyticsConfig> config;
    QList<AnalyticsEvent> captured; // waiting to pass the hook
    QList<AnalyticsEvent> sent;

    // The call's name tells whether a crash handler was asked for, which lets the tests tell the
    // two kinds of start apart.
    void setUp(const AnalyticsConfig& c) override {
        calls << (c.capturesCrashes ? "setUp+crashHandler" : "setUp");
        config = c;
    }
    void close() override {
        calls << "close";
        // Without a configuration there is no hook to ask, so send() drops events until the next
        // setUp(). Events already captured stay in their list.
        config.reset();
    }
    void capture(const QString& name, const QJsonObject& properties) override {
        calls << "capture " + name;
        captured << AnalyticsEvent{name, T0, properties};
    }
    // Lets the captured events leave, now.
    void deliver() {
        // The list is emptied before the loop, so each captured event is tried once, even when the
        // hook refuses it.
        for (const AnalyticsEvent& event : std::exchange(captured, {}))
            send(event);
    }
    // Also called directly by tests, to inject events that did not come through record(), such as
    // crash reports.
    void send(const AnalyticsEvent& event) {
        if (!config)
            return;
        if (auto kept = config->beforeSend(event)) {
            sent << *kept;
            // Reports the event as the hook returned it, not as it was captured; the tests expect
            // the journal to list it from then on.
            config->delivered(*kept);
        }
    }
};

const auto configuration = TelemetryConfiguration::make("phc_test", "https://analytics.example.org");
// The 2 comes out as the "changes" property; the empty target language yields no property at all.
const TelemetryEvent used = TelemetryEvent::assistUsed({WritingMode::correct,
                                                        TelemetryEvent::Use::copied,
                                                        PanelFormat::sentence,
                                                        Language::german,
                                                        {},
                                                        2,
                                                        false});

// The client and the journal are declared before the reporter because its initializer uses them.
struct PostHogTelemetryTest : ::testing::Test {
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    std::shared_ptr<TelemetryJournal> journal = std::make_shared<TelemetryJournal>();
    PostHogTelemetry telemetry{configuration, journal, TelemetrySource::app, client};
};

TEST_F(PostHogTelemetryTest, ConsentTransitionsDriveTheClientAndTheLog) {
    const TelemetryConsent off{};
    const TelemetryConsent usage{false, true, {}};
    const TelemetryConsent crash{true, false, T0};
    const TelemetryConsent both{true, true, T0};
    struct Step {
        TelemetryConsent consent;
        QStringList calls;
        QString log;
        bool running;
    };
    // The steps run in order on one reporter, so each row depends on those before it. For example,
    // crash consent makes no call in the sixth row, where the client already runs with a handler,
    // but calls a plain setUp in the ninth, after a stop, since the process has its handler by
    // then.
    const Step steps[] = {
        {off, {"close"}, {}, false}, // a launch sharing nothing: what an earlier run left goes
        {off, {}, {}, false},        // stopped, no handler: nothing to do
        {usage, {"setUp"}, "Telemetry started (crash reports: false, statistics: true)", true},
        {usage, {}, {}, true}, // the same consent twice
        {both, {"close", "setUp+crashHandler"}, "Telemetry restarted with its crash handler", true},
        {crash, {}, {}, true}, // running with a handler
        {off, {"close"}, "Telemetry stopped: nothing is shared any more", false},
        {off, {}, {}, false},
        // The handler of this process stays: never a second one.
        {crash, {"setUp"}, "Telemetry started (crash reports: true, statistics: false)", true},
        {usage, {}, {}, true},
        {off, {"close"}, "Telemetry stopped: nothing is shared any more", false},
    };
    int index = 0;
    for (const Step& step : steps) {
        corvane::testing::LogCapture log;
        // Cleared so that a row lists just the calls of its own apply(); the log capture is
        // likewise new for each row.
        client->calls.clear();
        telemetry.apply(step.consent);
        EXPECT_EQ(client->calls, step.calls) << "step " << index;
        // A row with an empty log expects no line at all, not an empty one.
        EXPECT_EQ(log.lines(), step.log.isEmpty() ? QStringList() : QStringList{"app/info: " + step.log})
            << "step " << index;
        EXPECT_EQ(telemetry.isRunning(), step.running) << "step " << index;
        ++index;
    }

    // A first consent with crash reports installs the handler with the start.
    auto other = std::make_shared<RecordingClient>();
    // A new reporter with its own client is needed here: the fixture's has already had its handler
    // installed by the table.
    PostHogTelemetry fresh(configuration, journal, TelemetrySource::app, other);
    corvane::testing::LogCapture log;
    fresh.apply(crash);
    EXPECT_EQ(other->calls, QStringList{"setUp+crashHandler"});
    EXPECT_EQ(log.lines(),
              QStringList{"app/info: Telemetry started (crash reports: true, statistics: false)"});
}

TEST_F(PostHogTelemetryTest, WithoutConfigurationEverythingIsInert) {
    corvane::testing::LogCapture log;
    // Shares the fixture's client and journal, which the fixture's own reporter leaves untouched
    // in this test, so any call or entry would come from this one.
    PostHogTelemetry inert(std::nullopt, journal, TelemetrySource::app, client);
    inert.apply({true, true, {}});
    inert.record(used);
    EXPECT_FALSE(inert.isRunning());
    EXPECT_TRUE(client->calls.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(journal->entries().isEmpty());
}

TEST_F(PostHogTelemetryTest, UsageEventsLeaveOnlyWithUsageConsentAndAreJournaled) {
    telemetry.record(used); // not running
    EXPECT_TRUE(client->calls.isEmpty());

    telemetry.apply({true, false, T0});
    telemetry.record(used); // crash reports only: product events are dropped
    // No "capture" call follows the start: the event is dropped before it reaches the client, not
    // merely stopped by the hook.
    EXPECT_EQ(client->calls, QStringList{"setUp+crashHandler"});

    telemetry.apply({true, true, T0});
    telemetry.record(used);
    ASSERT_EQ(client->captured.size(), 1);
    // The client adds device properties on its own; the hook takes them off.
    client->captured[0].properties.insert("$locale", "fr_FR");
    // Neither the locale nor the screen width may appear in what is sent, while "$lib" passes.
    client->captured[0].properties.insert("$screen_width", 1920);
    client->captured[0].properties.insert("$lib", "corvane");
    client->deliver();
    ASSERT_EQ(client->sent.size(), 1);
    // QJsonObject returns its keys sorted, so the expected list is in that order, with "$lib"
    // first.
    EXPECT_EQ(client->sent[0].properties.keys(), (QStringList{"$lib", "challenge", "changes", "format",
                                                              "language", "mode", "model", "source", "use"}));
    ASSERT_EQ(journal->entries().size(), 1);
    EXPECT_EQ(journal->entries()[0].name, "assist_used");
    // The nine properties sent less "$lib", which the journal does not list.
    EXPECT_EQ(journal->entries()[0].details.size(), 8);

    // Events the client makes on its own never leave, whatever the consent.
    client->send({"$identify", T0, {}});
    client->send({"$screen", T0, {}});
    EXPECT_EQ(client->sent.size(), 1);
}

TEST_F(PostHogTelemetryTest, TheHookReadsTheConsentOfTheMomentTheEventLeaves) {
    telemetry.apply({false, true, {}});
    telemetry.record(used);
    telemetry.apply({true, false, T0}); // usage withdrawn before the event left
    // The event was captured while usage was allowed, so only a hook that looks at the present
    // consent can stop it.
    client->deliver();
    EXPECT_TRUE(client->sent.isEmpty());
    EXPECT_TRUE(journal->entries().isEmpty());
}

TEST_F(PostHogTelemetryTest, CrashReportsPassScrubbedWhenNotOlderThanTheConsent) {
    const QJsonObject report{
        {"$exception_list", QJsonArray{QJsonObject{{"type", "SIGSEGV"}, {"value", "Fatal signal 11"}}}},
        {"$debug_images", QJsonArray{QJsonObject{{"code_file", "/usr/lib/corvane/corvane"}}}},
        {"$timezone", "Europe/Paris"},
    };
    telemetry.apply({true, false, T0});
    client->send({"$exception", T0.addSecs(-1), report}); // before sharing was turned on
    // Exactly the consent's time still passes; one second earlier, as above, does not.
    client->send({"$exception", T0, report});
    ASSERT_EQ(client->sent.size(), 1);
    // The scrubbing drops the exception's "value" and the time zone, and cuts the image's path
    // down to its file name.
    EXPECT_EQ(client->sent[0].properties,
              (QJsonObject{{"$exception_list", QJsonArray{QJsonObject{{"type", "SIGSEGV"}}}},
                           {"$debug_images", QJsonArray{QJsonObject{{"code_file", "corvane"}}}}}));
    ASSERT_EQ(journal->entries().size(), 1);
    EXPECT_EQ(journal->entries()[0].title(), "Rapport de crash");
    EXPECT_TRUE(journal->entries()[0].details.isEmpty());

    // Usage statistics alone never let a crash out.
    telemetry.apply({false, true, {}});
    // A day after the earlier consent, so the report's age cannot be what stops it: the crash
    // consent is off.
    client->send({"$exception", T0.addDays(1), report});
    EXPECT_EQ(client->sent.size(), 1);
}

TEST(PostHogTelemetryLifetime, HookDropsEverythingOnceTheReporterIsGone) {
    auto client = std::make_shared<RecordingClient>();
    auto journal = std::make_shared<TelemetryJournal>();
    {
        PostHogTelemetry telemetry(configuration, journal, TelemetrySource::app, client);
        telemetry.apply({false, true, {}});
    }
    // The client and the journal are held by this test and outlive the reporter, so a late event
    // can still be sent. It would have been a permitted one under the last consent.
    client->send({"assist_used", T0, {}});
    EXPECT_TRUE(client->sent.isEmpty());
    EXPECT_TRUE(journal->entries().isEmpty());
}

} // namespace
