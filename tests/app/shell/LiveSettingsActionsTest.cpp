/*
 * Exercises the actions behind the settings screen without a user, a disk or a network. A small
 * world of fakes supplies the dialog answers, the clearing and the update controller, and each
 * action is called as the screen would call it, then judged by the counters and settings it leaves
 * behind. The last test instead builds the real message boxes, checks their French wording and
 * button roles, and keeps a picture of each.
 */
#include "shell/LiveSettingsActions.h"

#include "UpdateFixtures.h"
#include "kit/app/CorvaneError.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "shell/UpdaterModel.h"
#include "support/RenderOutput.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::assembledBundle;
using testing::FakeUpdateController;

// The actions over fakes: the answers the user gives, what the clearing does, what was shown.
struct World {
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    UpdaterModel updater{assembledBundle(), testing::fakeUpdateController()};
    // Empty stands for a picker the user cancelled.
    std::optional<ExcludedApp> picked;
    bool confirms = false;
    int confirmations = 0;
    int clears = 0;
    std::function<void()> clearFails; // throws when set
    QStringList failures;

    SettingsActions actions() {
        // The actions work on this world's settings and updater, and the callbacks capture its
        // address, so the world must outlive them and stay in place.
        return LiveSettingsActions::make(
            settings,
            [this]() -> QCoro::Task<> {
                // Counted before the failure is thrown, so an attempt that fails still adds one.
                ++clears;
                if (clearFails)
                    clearFails();
                co_return;
            },
            updater,
            LiveSettingsActions::Dialogs{
                .pickApp = [this] { return picked; },
                .confirmClear =
                    [this] {
                        ++confirmations;
                        return confirms;
                    },
                .showClearFailure = [this](const QString& detail) { failures.append(detail); },
            });
    }
};

TEST(LiveSettingsActionsTest, ClearingHappensOnlyAfterConfirmationAndAFailureIsShown) {
    World world;
    SettingsActions actions = world.actions();

    actions.clearHistory(); // "Annuler"
    EXPECT_EQ(world.confirmations, 1);
    // The refusal must stop the action before the clearing task is started, since the count rises
    // at the task's first step.
    EXPECT_EQ(world.clears, 0);

    world.confirms = true;
    actions.clearHistory();
    EXPECT_EQ(world.clears, 1);
    EXPECT_TRUE(world.failures.isEmpty());

    world.clearFails = [] { throw CorvaneError::storageFailed(QStringLiteral("disk I/O error")); };
    actions.clearHistory();
    EXPECT_EQ(world.clears, 2);
    // The expected message is built with no detail, yet must equal the one for "disk I/O error":
    // the technical cause stays out of what the user reads.
    EXPECT_EQ(world.failures, QStringList{CorvaneError::storageFailed({}).userMessage()});

    // Any other failure is shown too, with its own text.
    world.clearFails = [] { throw std::runtime_error("database is locked"); };
    actions.clearHistory();
    // The second entry, after the storage failure above. value() gives an empty string when the
    // entry is absent, so a missing report fails the comparison instead of stopping the program.
    EXPECT_EQ(world.failures.value(1), QStringLiteral("database is locked"));
}

TEST(LiveSettingsActionsTest, APickedApplicationIsExcludedOnce) {
    World world;
    SettingsActions actions = world.actions();
    const auto before = world.settings.excludedApps();

    actions.pickExcludedApp(); // cancelled
    EXPECT_EQ(world.settings.excludedApps(), before);

    world.picked = ExcludedApp{QStringLiteral("Gimp"), QStringLiteral("GIMP")};
    actions.pickExcludedApp();
    actions.pickExcludedApp(); // twice: still one entry
    EXPECT_EQ(world.settings.excludedApps().size(), before.size() + 1);
    // Stored as "Gimp" and "GIMP", looked up as "gimp": the match ignores case.
    EXPECT_TRUE(world.settings.isExcluded(QStringLiteral("gimp")));
}

TEST(LiveSettingsActionsTest, TheUpdateCheckReachesTheController) {
    World world;
    world.actions().checkForUpdates();
    // The cast holds because the world built its updater over the fake controller.
    EXPECT_EQ(static_cast<FakeUpdateController*>(world.updater.controller())->checks, 1);

    // Without a working channel there is no controller and nothing to do.
    BundleInfo plain = assembledBundle();
    // Removing the AppImage part is what leaves the model without a controller here.
    plain.appImage.reset();
    UpdaterModel none(plain);
    // The dialogs are left empty because this action asks the user nothing. The test passes if the
    // call simply returns.
    LiveSettingsActions::make(world.settings, []() -> QCoro::Task<> { co_return; }, none, {})
        .checkForUpdates();
}

TEST(LiveSettingsActionsTest, TheMessageBoxesSayWhatIsAtStake) {
    const auto confirm = LiveSettingsActions::clearConfirmation(nullptr);
    EXPECT_EQ(confirm->icon(), QMessageBox::Warning);
    EXPECT_EQ(confirm->text(), QStringLiteral("Effacer l'historique des corrections ?"));
    EXPECT_EQ(confirm->informativeText(),
              QStringLiteral("Le texte de toutes tes phrases et tes cartes de révision seront supprimés. Ton "
                             "niveau, tes XP et ta série sont conservés. Cette action est irréversible."));
    QStringList buttons;
    // Each text is joined to its role number, so swapping the roles of the two buttons would fail
    // even with the right labels.
    for (QAbstractButton* button : confirm->buttons())
        buttons.append(button->text() + u'/' + QString::number(confirm->buttonRole(button)));
    // The order of buttons in a box depends on the platform style, so they are sorted before
    // comparing.
    buttons.sort();
    EXPECT_EQ(buttons.join(u' ').toStdString(), QStringLiteral("Annuler/%1 Effacer/%2")
                                                    .arg(QMessageBox::RejectRole)
                                                    .arg(QMessageBox::DestructiveRole)
                                                    .toStdString());
    // Escape must lead to the harmless choice, as the clearing cannot be undone.
    EXPECT_EQ(confirm->escapeButton()->property("text"), QStringLiteral("Annuler"));

    const auto failure = LiveSettingsActions::clearFailure(QStringLiteral("Le disque est plein."), nullptr);
    EXPECT_EQ(failure->icon(), QMessageBox::Critical);
    EXPECT_EQ(failure->text(), QStringLiteral("L'historique n'a pas pu être effacé"));
    EXPECT_EQ(failure->informativeText(),
              QStringLiteral("Tes phrases et tes cartes sont toujours là. Le disque est plein."));
    EXPECT_EQ(failure->buttons().size(), 1);

    for (const auto& [box, name] : {std::pair{confirm.get(), "shell-clear-history-confirmation"},
                                    std::pair{failure.get(), "shell-clear-history-failure"}}) {
        // The boxes are never shown, so styling and sizing have to be asked for by hand before
        // rendering.
        box->ensurePolished();
        box->adjustSize();
        // Two pixels per unit: a box of 400 by 150 gives an image of 800 by 300.
        QImage image(box->size() * 2, QImage::Format_ARGB32_Premultiplied);
        // Set before painting, or the box would cover only the top left quarter of the image.
        image.setDevicePixelRatio(2);
        box->render(&image);
        test::keepRender(image, QString::fromLatin1(name));
    }
}

} // namespace
} // namespace corvane
