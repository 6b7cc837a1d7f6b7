/*
 * Checks what the coordinator passes to its reporter and in what order: the consent first, then
 * the launch report if usage is allowed, at most once for each coordinator. The in-memory reporter
 * records every call, so tests compare whole sequences. The settings summary arrives through a
 * callback, which lets a test count how often it is read.
 */
#include "kit/telemetry/TelemetryCoordinator.h"

#include "kit/telemetry/InMemoryTelemetry.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const TelemetryConsent off{};
// The second flag is the one that lets the launch report out; crashOnly sets just the first flag,
// with its date.
const TelemetryConsent usage{false, true, {}};
const TelemetryConsent crashOnly{true, false, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)};

const TelemetryEvent::SettingsSummary summary{{{"daily_goal", TelemetryValue::count(5)}}};
const TelemetryEvent::OnboardingSummary onboarding{true, OnboardingStep::download, true, true, true, true,
                                                   false};

struct Fixture : ::testing::Test {
    // Must stay above coordinator, because members are initialised in declaration order and
    // coordinator is built from this pointer.
    std::shared_ptr<InMemoryTelemetry> reporter = std::make_shared<InMemoryTelemetry>();
    TelemetryCoordinator coordinator{reporter};
    int summaryReads = 0;
    TelemetryCoordinator::SummaryReader reader = [this] {
        ++summaryReads;
        return summary;
    };
};

using TelemetryCoordinatorTest = Fixture;

TEST_F(TelemetryCoordinatorTest, LaunchReportGoesOutOnceAfterTheConsent) {
    coordinator.syncConsent(crashOnly, reader);
    EXPECT_EQ(reporter->calls(), (QList<InMemoryTelemetry::Call>{crashOnly}));
    // Without usage consent no launch report is made, so the settings are not even read.
    EXPECT_EQ(summaryReads, 0);

    coordinator.syncConsent(usage, reader); // turned on later in the run
    coordinator.syncConsent(off, reader);
    coordinator.syncConsent(usage, reader); // off and on again: not a second time
    EXPECT_EQ(reporter->calls(), (QList<InMemoryTelemetry::Call>{
                                     crashOnly, usage, TelemetryEvent::appLaunched(summary), off, usage}));
    EXPECT_EQ(summaryReads, 1);
}

TEST_F(TelemetryCoordinatorTest, OnboardingEndAppliesThenReports) {
    // This is the first consent the coordinator sees, so the pending launch report goes out
    // between the consent and the onboarding event.
    coordinator.onboardingEnded(usage, reader, onboarding);
    EXPECT_EQ(reporter->calls(),
              (QList<InMemoryTelemetry::Call>{usage, TelemetryEvent::appLaunched(summary),
                                              TelemetryEvent::onboardingEnded(onboarding)}));

    auto silent = std::make_shared<InMemoryTelemetry>();
    TelemetryCoordinator other(silent);
    other.onboardingEnded(off, reader, onboarding); // recorded anyway; the reporter drops it
    EXPECT_EQ(silent->calls(),
              (QList<InMemoryTelemetry::Call>{off, TelemetryEvent::onboardingEnded(onboarding)}));
}

TEST(TelemetryCoordinator, LaunchReportCountsAsSentEvenWhenDropped) {
    TelemetryCoordinator coordinator(std::make_shared<NoTelemetry>());
    coordinator.syncConsent(off, [] { return summary; });
    // A sync without usage consent must not use up the single launch report.
    EXPECT_FALSE(coordinator.launchReport().isSent);
    coordinator.syncConsent(usage, [] { return summary; });
    // The sent mark belongs to the coordinator and is set on handing the report over, whatever the
    // reporter does with it.
    EXPECT_TRUE(coordinator.launchReport().isSent);
}

} // namespace
