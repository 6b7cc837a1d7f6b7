/*
 * Runs UpdaterModel against a fake controller that reaches no feed. The bundle's facts decide at
 * construction whether a controller exists, and a failed start takes it away again; without one
 * the status is unavailable. Once started, the model reads the current activity through a callback
 * to decide whether a check may run. Announced updates then move the status between idle and
 * reminder. Log captures are placed so that they count only the messages of the steps after them.
 */
#include "shell/UpdaterModel.h"

#include "UpdateFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using UpdateCheckPolicy::Activity;
using UpdateCheckPolicy::CheckKind;

using testing::assembledBundle;
using testing::fakeUpdateController;

TEST(UpdaterModelTest, OnlyAReadyChannelGetsAController) {
    BundleInfo plain = assembledBundle();
    plain.appImage.reset();
    UpdaterModel notAnApp(plain, fakeUpdateController());
    EXPECT_EQ(notAnApp.controller(), nullptr);
    EXPECT_EQ(notAnApp.status().state(), UpdateStatus::State::unavailable());
    // Starting a model that has no controller must simply return.
    notAnApp.start([] { return Activity{}; });

    BundleInfo keyless = assembledBundle();
    keyless.publicKey.reset();
    // Opened before the broken model is built, because the message is logged during construction.
    // It stays open for the failing start further down.
    testing::LogCapture log;
    UpdaterModel broken(keyless, fakeUpdateController());
    EXPECT_EQ(broken.controller(), nullptr);
    EXPECT_TRUE(broken.configuration().isBroken());
    EXPECT_EQ(log.lines().filter("No update channel: BROKEN").size(), 1);

    UpdaterModel ready(assembledBundle(), fakeUpdateController());
    ASSERT_NE(ready.controller(), nullptr);
    EXPECT_EQ(ready.status().state(), UpdateStatus::State::idle());

    UpdaterModel failing(assembledBundle(), fakeUpdateController(true));
    // The fake throws from start(); the model catches it, logs the reason, drops the controller
    // and becomes unavailable.
    failing.start([] { return Activity{}; });
    EXPECT_EQ(failing.controller(), nullptr);
    EXPECT_EQ(failing.status().state(), UpdateStatus::State::unavailable());
    EXPECT_EQ(log.lines().filter("Updater not started: feed unreachable").size(), 1);
}

TEST(UpdaterModelTest, ChecksAreAskedOfThePolicy) {
    UpdaterModel model(assembledBundle(), fakeUpdateController());
    // Before start() the model has no activity to ask about, so even a check the user requests is
    // put off.
    EXPECT_EQ(model.refusal(CheckKind::userInitiated),
              QStringLiteral("Corvane démarre. Les mises à jour seront recherchées dans un instant."));
    Activity activity{.isSessionActive = true};
    // The callback captures by reference, so assigning to activity later changes the next answer
    // without another start.
    model.start([&] { return activity; });
    testing::LogCapture log;
    EXPECT_EQ(model.refusal(CheckKind::scheduled),
              UpdateCheckPolicy::message(UpdateCheckPolicy::Refusal::sessionActive));
    // An active session holds back scheduled checks only.
    EXPECT_EQ(model.refusal(CheckKind::userInitiated), std::nullopt);
    activity = {.isModelDownloading = true};
    EXPECT_EQ(model.refusal(CheckKind::userInitiated),
              UpdateCheckPolicy::message(UpdateCheckPolicy::Refusal::modelDownloading));
    // Two of the three calls since the capture began were refused; the allowed one logs no
    // deferral.
    EXPECT_EQ(log.lines().filter("Update check deferred: ").size(), 2);
}

TEST(UpdaterModelTest, AScheduledUpdateTheUpdaterDoesNotShowBecomesAReminder) {
    UpdaterModel model(assembledBundle(), fakeUpdateController());
    model.willShowUpdate(true, QStringLiteral("1.3"), false);
    // Either flag being true leaves the status idle; a reminder needs both to be false, as in the
    // next call.
    model.willShowUpdate(false, QStringLiteral("1.3"), true);
    EXPECT_EQ(model.status().state(), UpdateStatus::State::idle());
    model.willShowUpdate(false, QStringLiteral("1.3"), false);
    EXPECT_EQ(model.status().state(), UpdateStatus::State::reminder(QStringLiteral("1.3")));
    model.updateAttended();
    EXPECT_EQ(model.status().state(), UpdateStatus::State::idle());

    // Without a channel the announcement only logs.
    UpdaterModel off(BundleInfo{}, fakeUpdateController());
    testing::LogCapture log;
    off.willShowUpdate(false, QStringLiteral("1.3"), false);
    EXPECT_EQ(off.status().state(), UpdateStatus::State::unavailable());
    EXPECT_EQ(log.lines().filter("Update 1.3 available — reminder shown.").size(), 1);
}

} // namespace
} // namespace corvane
