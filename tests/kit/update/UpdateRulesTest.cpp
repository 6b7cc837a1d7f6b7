/*
 * Checks the rules around updates, which are separate from one another and mostly plain functions
 * from inputs to a result. They cover whether the build declares a usable feed, whether a check
 * may run now, whether an update needs a reminder, and what the settings row says. UpdateStatus is
 * the one object with state, and its change signal is observed with a spy.
 */
#include "kit/update/UpdateChannelConfiguration.h"
#include "kit/update/UpdateCheckPolicy.h"
#include "kit/update/UpdateReminder.h"
#include "kit/update/UpdateRowContent.h"
#include "kit/update/UpdateStatus.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using Channel = UpdateChannelConfiguration;
using UpdateCheckPolicy::Activity;
using UpdateCheckPolicy::CheckKind;
using UpdateCheckPolicy::Refusal;

// Feed and key are optional and are trimmed before use, so a text of spaces counts as absent.
TEST(UpdateChannelConfigurationTest, ReadsTheThreeFactsOfTheBuild) {
    const QString feed = QStringLiteral("https://updates.example/feed.json");
    struct Case {
        bool isApp;
        std::optional<QString> feed;
        std::optional<QString> key;
        Channel expected;
    };
    // The order of the checks matters. A missing feed decides first, then a build that is not an
    // app, and only then the key. So {false, feed, no key} is notAnApp and not missingKey: a
    // development build without a key is not reported as broken. The expected channels hold the
    // trimmed feed.
    const Case cases[] = {
        {true, std::nullopt, QStringLiteral("k"), Channel::notDeclared()},
        {true, QStringLiteral(" \n\t "), QStringLiteral("k"), Channel::notDeclared()},
        {false, QStringLiteral("  ") + feed + QStringLiteral("\n"), QStringLiteral("k"),
         Channel::notAnApp(feed)},
        {false, feed, std::nullopt, Channel::notAnApp(feed)},
        {true, feed, std::nullopt, Channel::missingKey(feed)},
        {true, feed, QStringLiteral("   "), Channel::missingKey(feed)},
        {true, QStringLiteral(" ") + feed, QStringLiteral(" key "), Channel::ready(feed)},
    };
    for (const Case& c : cases) {
        const Channel channel = Channel::make(c.isApp, c.feed, c.key);
        EXPECT_EQ(channel, c.expected) << c.feed.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(channel.isReady(), c.expected.kind() == Channel::Kind::ready);
        // Only a missing key counts as broken; the other two states that are not ready are
        // ordinary ways of being off.
        EXPECT_EQ(channel.isBroken(), c.expected.kind() == Channel::Kind::missingKey);
    }
}

// The summaries are compared word for word. They name the bundle keys to look at, and include the
// feed whenever there is one.
TEST(UpdateChannelConfigurationTest, SummariesNameTheDeclarationKeys) {
    const QString feed = QStringLiteral("https://u.example/f.json");
    EXPECT_EQ(Channel::notDeclared().summary(),
              QStringLiteral("off (no CorvaneUpdateFeedURL in this bundle)"));
    EXPECT_EQ(Channel::notAnApp(feed).summary(),
              QStringLiteral("off (not an assembled .app) — feed https://u.example/f.json"));
    EXPECT_EQ(
        Channel::missingKey(feed).summary(),
        QStringLiteral("BROKEN (CorvaneUpdateFeedURL without CorvaneUpdatePublicEDKey: no update could be "
                       "verified) — feed https://u.example/f.json"));
    EXPECT_EQ(Channel::ready(feed).summary(), QStringLiteral("feed https://u.example/f.json"));
}

// A scheduled check gives way to any activity, while one the user asked for is refused only during
// a model download.
TEST(UpdateCheckPolicyTest, DecidesEachCombinationOfActivityAndKind) {
    struct Case {
        Activity activity;
        CheckKind kind;
        std::optional<Refusal> expected;
    };
    const Activity idle{};
    const Activity session{.isSessionActive = true};
    const Activity download{.isModelDownloading = true};
    const Activity onboarding{.isOnboardingVisible = true};
    // Two activities at once show which reason is given: the session comes before the onboarding.
    const Activity sessionAndOnboarding{.isSessionActive = true, .isOnboardingVisible = true};
    // The last row sets all three flags and expects the download, which completes the order:
    // download, session, onboarding. For a check started by the user the last two are ignored, so
    // {session, userInitiated} gives no refusal.
    const Case cases[] = {
        {idle, CheckKind::scheduled, std::nullopt},
        {idle, CheckKind::userInitiated, std::nullopt},
        {download, CheckKind::scheduled, Refusal::modelDownloading},
        {download, CheckKind::userInitiated, Refusal::modelDownloading},
        {session, CheckKind::scheduled, Refusal::sessionActive},
        {session, CheckKind::userInitiated, std::nullopt},
        {onboarding, CheckKind::scheduled, Refusal::onboardingVisible},
        {onboarding, CheckKind::userInitiated, std::nullopt},
        {sessionAndOnboarding, CheckKind::scheduled, Refusal::sessionActive},
        {{true, true, true}, CheckKind::scheduled, Refusal::modelDownloading},
    };
    // A failure prints the three flags and the number of the kind, since the structures have no
    // readable form of their own.
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCheckPolicy::refusal(c.activity, c.kind), c.expected)
            << c.activity.isSessionActive << c.activity.isModelDownloading << c.activity.isOnboardingVisible
            << static_cast<int>(c.kind);
    EXPECT_EQ(UpdateCheckPolicy::message(Refusal::modelDownloading),
              QStringLiteral("Corvane télécharge son modèle. Les mises à jour seront recherchées une fois le "
                             "téléchargement terminé."));
    EXPECT_EQ(UpdateCheckPolicy::message(Refusal::sessionActive),
              QStringLiteral("Corvane est en train de travailler sur un texte. Les mises à jour seront "
                             "recherchées juste après."));
    EXPECT_EQ(
        UpdateCheckPolicy::message(Refusal::onboardingVisible),
        QStringLiteral("Les mises à jour seront recherchées une fois la présentation de Corvane terminée."));
}

TEST(UpdateReminderTest, OnlyAScheduledUpdateTheUpdaterDoesNotShowNeedsAReminder) {
    EXPECT_TRUE(UpdateReminder::leavesTheWindowToUpdater(true));
    EXPECT_FALSE(UpdateReminder::leavesTheWindowToUpdater(false));
    // Of the four combinations only the one with both arguments false needs a reminder; either
    // being true is enough to suppress it.
    EXPECT_TRUE(UpdateReminder::isNeeded(false, false));
    EXPECT_FALSE(UpdateReminder::isNeeded(true, false));
    EXPECT_FALSE(UpdateReminder::isNeeded(false, true));
    EXPECT_FALSE(UpdateReminder::isNeeded(true, true));
}

// A pending version changes all three texts: it takes over the title, the installed version moves
// to the second line, and the button offers to install instead of search. Without one there is no
// second line at all, rather than an empty one.
TEST(UpdateRowContentTest, TextsWithAndWithoutAPendingVersion) {
    EXPECT_EQ(UpdateRowContent::make(QStringLiteral("1.2"), std::nullopt),
              (UpdateRowContent{QStringLiteral("Version 1.2"), std::nullopt,
                                QStringLiteral("Rechercher maintenant")}));
    EXPECT_EQ(UpdateRowContent::make(QStringLiteral("1.2"), QStringLiteral("1.3")),
              (UpdateRowContent{QStringLiteral("Version 1.3 disponible"),
                                QStringLiteral("Tu utilises la version 1.2."),
                                QString::fromUtf8("Installer\xE2\x80\xA6")}));
}

// Listeners may rely on the signal meaning that something is different, so setting an equal state
// must stay silent.
TEST(UpdateStatusTest, SignalsOnlyRealChanges) {
    UpdateStatus status;
    QSignalSpy spy(&status, &UpdateStatus::changed);
    // Closing a status that has nothing open is not a change.
    status.close();
    EXPECT_EQ(spy.count(), 0);
    status.setState(UpdateStatus::State::reminder(QStringLiteral("1.3")));
    // Equality looks at the content: the same version again gives no signal, while 1.4 below does,
    // although both are reminders.
    status.setState(UpdateStatus::State::reminder(QStringLiteral("1.3")));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(status.pendingVersion(), QStringLiteral("1.3"));
    status.setState(UpdateStatus::State::reminder(QStringLiteral("1.4")));
    EXPECT_EQ(spy.count(), 2);
    status.close();
    // Closing also forgets the version, so no pending update remains to be shown.
    EXPECT_EQ(status.pendingVersion(), std::nullopt);
}

} // namespace
} // namespace corvane
