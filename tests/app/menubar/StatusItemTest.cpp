/*
 * Exercises the tray icon's side of the application: where the popover opens, how the settings and
 * progress windows are reused, and how the controller coordinates icon, popover and onboarding
 * tip. The controller tests share a fixture whose callbacks count refreshes and log each action
 * along with whether the popover was still open, which makes the order of closing and acting
 * visible. The icon has to be made visible before a toggle or a tip has any effect. The last test
 * connects a real progress model to an in-memory store and follows a stored change through a load
 * into the popover's texts.
 */
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/learning/LearningFixtures.h"
#include "kit/progress/ProgressModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/support/RunTask.h"
#include "menubar/StatusItemController.h"
#include "menubar/StatusItemPlacement.h"
#include "shell/WindowCoordinator.h"
#include "support/RenderOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;

TEST(StatusItemPlacement, UnderATopIconAboveABottomOneAndInsideTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    // 24 + 776 = 800, so the usable area ends at the screen's bottom edge.
    const QRect available(0, 24, 1280, 776); // a 24 px panel at the top
    const QSize popover(340, 420);
    struct Case {
        const char* what;
        QRect icon;
        QRect area;
        QPoint expected;
    };
    // The popover is centred on the icon and kept 4 px from the area's edges. An icon at 600, 24
    // wide, has its integer centre at 611, so the left edge is 611 - 170 = 441. In the right
    // corner the centre is 1261 and the popover would end at 1431, so it is pushed back to 936. At
    // the left edge 11 - 170 is negative and becomes 4. Above a bottom panel the top is 776 - 4 -
    // 420 = 352.
    const Case cases[] = {
        {"top panel, middle", {600, 0, 24, 24}, available, {611 - 170, 28}},
        {"top panel, right corner", {1250, 0, 24, 24}, available, {1280 - 4 - 340, 28}},
        {"bottom panel", {600, 776, 24, 24}, QRect(0, 0, 1280, 776), {611 - 170, 776 - 4 - 420}},
        {"left edge", {0, 0, 24, 24}, available, {4, 28}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusItemPlacement::popoverOrigin(c.icon, popover, c.area), c.expected) << c.what;
    // An empty icon rectangle is replaced by a 1 by 1 one at the pointer, so that the placement
    // still has something to anchor to. A real rectangle passes through and the pointer is
    // ignored.
    EXPECT_EQ(StatusItemPlacement::iconOrPointer(QRect(), QPoint(50, 60)), QRect(50, 60, 1, 1));
    EXPECT_EQ(StatusItemPlacement::iconOrPointer(QRect(1, 2, 3, 4), QPoint(50, 60)), QRect(1, 2, 3, 4));
    (void)screen;
}

TEST(WindowCoordinator, EachWindowIsBuiltOnceAndComesBackAfterClosing) {
    int settingsBuilt = 0;
    int progressBuilt = 0;
    // The builders capture the counters by reference, so the counters are declared first and
    // outlive the coordinator.
    WindowCoordinator windows(
        [&] {
            ++settingsBuilt;
            return new QLabel(QStringLiteral("réglages"));
        },
        [&] {
            ++progressBuilt;
            return new QLabel(QStringLiteral("progression"));
        });
    // Nothing is built by the constructor: the window exists only from the first showSettings()
    // on.
    EXPECT_EQ(windows.settingsWindow(), nullptr);
    windows.showSettings();
    QWidget* first = windows.settingsWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Réglages de Corvane"));
    EXPECT_EQ(first->size(), QSize(920, 620));
    // Closing must only hide the window. The same pointer is used again below, which would be
    // invalid if closing deleted it.
    first->close();
    EXPECT_FALSE(first->isVisible());
    windows.showSettings();
    EXPECT_EQ(windows.settingsWindow(), first);
    EXPECT_TRUE(first->isVisible());
    // findChild() searches descendants and not the object itself, so this shows that the built
    // label was placed inside a separate window.
    EXPECT_NE(first->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(settingsBuilt, 1);
    // Showing the settings twice has not touched the progress builder, so each window is built on
    // its own demand.
    EXPECT_EQ(progressBuilt, 0);
    windows.showProgress();
    windows.showProgress();
    EXPECT_EQ(progressBuilt, 1);
    EXPECT_EQ(windows.progressWindow()->windowTitle(), QStringLiteral("Progression"));
    EXPECT_EQ(windows.progressWindow()->size(), QSize(940, 700));
}

namespace {
// The controller is created in the constructor body and declared last, so it is destroyed before
// the settings, log and counters its callbacks use. Those callbacks capture this, which ties the
// fixture to its address.
struct Item {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    std::vector<QString> log;
    int refreshes = 0;
    int noTrayHost = 0;
    std::unique_ptr<StatusItemController> controller;

    Item() {
        const auto record = [this](const char* name) {
            // The inner lambda copies this and the name because record itself is gone once the
            // constructor ends. It reads controller when the action runs, not now, while the
            // pointer is still null.
            return [this, name] {
                log.push_back(QString::fromLatin1(name) +
                              (controller->isPopoverShown() ? QStringLiteral(" (open)") : QString()));
            };
        };
        controller = std::make_unique<StatusItemController>(
            settings,
            MenuActions{record("startReview"), record("installUpdate"), record("openProgress"),
                        record("openSettings"), record("quit")},
            [this] { ++refreshes; });
        // Installed before any test calls setVisible(), since that is when a missing tray host is
        // reported.
        controller->setOnNoTrayHost([this] { ++noTrayHost; });
        // Replaces the tip's content with a plain button, so a test can trigger the replay by
        // clicking it. The replay received here comes from the controller, which closes the tip
        // before the test's own callback runs.
        controller->setTipFactory([](const ShortcutBinding& binding, std::function<void()> replay) {
            auto* button = new QPushButton(ShortcutBindingText::boundKeys(binding));
            QObject::connect(button, &QPushButton::clicked, replay);
            return button;
        });
    }
};
} // namespace

TEST(StatusItemController, ToggleOpensAndClosesAndEveryOpeningRefreshesProgress) {
    Item item;
    item.controller->toggle(); // no item yet: nothing
    EXPECT_FALSE(item.controller->isPopoverShown());
    item.controller->setVisible(true);
    item.controller->setVisible(true);
    // The offscreen platform has no tray host: the hook runs once.
    EXPECT_EQ(item.noTrayHost, 1);
    item.controller->toggle();
    EXPECT_TRUE(item.controller->isPopoverShown());
    EXPECT_EQ(item.refreshes, 1);
    item.controller->toggle();
    EXPECT_FALSE(item.controller->isPopoverShown());
    QTest::qWait(300);
    item.controller->toggle();
    // Three toggles have taken effect and only two refreshes were counted, so closing does not
    // refresh.
    EXPECT_EQ(item.refreshes, 2);
    // The popover was open here: taking the icon away has to close it too, or it would stay up
    // with nothing to anchor it.
    item.controller->setVisible(false);
    EXPECT_FALSE(item.controller->isPopoverShown());
    EXPECT_FALSE(item.controller->isVisible());
    // Hiding an item that is already hidden has to be accepted.
    item.controller->setVisible(false);
}

TEST(StatusItemController, WrappedActionsCloseThePopoverFirstAndQuitDoesNot) {
    Item item;
    item.controller->setVisible(true);
    item.controller->toggle();
    ASSERT_TRUE(item.controller->isPopoverShown());
    // Quit goes first because it leaves the popover open for the next key. In the log "quit
    // (open)" was recorded with the popover still up, while "openProgress" has no suffix because
    // the popover had closed before the action ran.
    QTest::keyClick(item.controller->popoverWindow(), Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(item.controller->popoverWindow(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(item.log, (std::vector<QString>{"quit (open)", "openProgress"}));
    EXPECT_FALSE(item.controller->isPopoverShown());
}

TEST(StatusItemController, TheTipShowsOnlyWithAnItemAndClosesBeforeItsReplay) {
    Item item;
    int replays = 0;
    // With no item the request is dropped and not kept for later: the tip does not appear once the
    // item becomes visible, and this callback never adds to the count checked at the end.
    item.controller->showOnboardingTip({}, [&] { ++replays; });
    EXPECT_FALSE(item.controller->isTipShown());
    item.controller->setVisible(true);
    // Starts as true so that the final false can only come from a replay that ran and found the
    // tip closed.
    bool tipOpenDuringReplay = true;
    item.controller->showOnboardingTip({ShortcutBinding::State::bound,
                                        KeyCombination{Qt::Key_Space, ShortcutModifier::option},
                                        ShortcutBinding::Reason::none,
                                        {}},
                                       [&] {
                                           ++replays;
                                           tipOpenDuringReplay = item.controller->isTipShown();
                                       });
    ASSERT_TRUE(item.controller->isTipShown());
    // Toggling closes the tip and opens the popover.
    item.controller->toggle();
    EXPECT_FALSE(item.controller->isTipShown());
    EXPECT_TRUE(item.controller->isPopoverShown());
    item.controller->toggle();

    // Each of the three requests has a callback that raises the same counter, so a total of 1 at
    // the end means that only this last one ran.
    item.controller->showOnboardingTip({}, [&] {
        ++replays;
        tipOpenDuringReplay = item.controller->isTipShown();
    });
    // The button may hang below the controller or in a window of its own, so both are searched.
    // The visibility test passes over buttons of windows that are hidden.
    auto* button = item.controller->findChild<QPushButton*>();
    if (!button)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = w->findChild<QPushButton*>(); b && w->isVisible())
                button = b;
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(replays, 1);
    EXPECT_FALSE(tipOpenDuringReplay);
    EXPECT_FALSE(item.controller->isTipShown());
}

TEST(StatusItemController, TheMarkComesInALightAndADarkVariant) {
    const QImage light = StatusItemController::icon(false).pixmap(22, 22).toImage();
    const QImage dark = StatusItemController::icon(true).pixmap(22, 22).toImage();
    QImage sheet(QSize(64, 32), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    {
        // The inner block ends the painter before the sheet is kept, since the image should not be
        // used while it is still being painted on. Each 22 px mark is centred in a 32 px half: (32
        // - 22) / 2 = 5, and 32 + 5 = 37.
        QPainter p(&sheet);
        p.fillRect(QRect(0, 0, 32, 32), QColor(0xF0, 0xF0, 0xF0));
        p.fillRect(QRect(32, 0, 32, 32), QColor(0x20, 0x20, 0x24));
        p.drawImage(5, 5, light);
        p.drawImage(37, 5, dark);
    }
    test::keepRender(sheet, QStringLiteral("status-icon"));
    // A dot of the upper row (view-box 50, 27 → 11, 5.9 at 22 px).
    EXPECT_LT(light.pixelColor(11, 6).lightnessF(), 0.3);
    // A fully transparent pixel reads as black and would pass the darkness check, so the opacity
    // is tested as well.
    EXPECT_GT(light.pixelColor(11, 6).alphaF(), 0.5);
    EXPECT_GT(dark.pixelColor(11, 6).lightnessF(), 0.9);
}

// The popover follows the live progress model: a use of today and a card due show as they are stored,
// the review entry included, and a later use is drawn again without the popover being reopened.
TEST(StatusItemController, ThePopoverShowsTheLiveProgressAndFollowsIt) {
    using namespace corvane::test;
    using corvane::testing::runTask;
    // One instant is captured by value in both services, so their time does not move during the
    // test and the offsets below are exact.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto store = std::make_shared<InMemoryLearningStore>();
    const Calendar calendar{QTimeZone::utc()};
    Item item;
    // Declared after the fixture because it keeps a pointer to the fixture's settings. Service and
    // recorder share the store that the test writes to.
    ProgressModel model(ProgressService(store, calendar, [now] { return now; }),
                        LearningRecorder(store, calendar, [now] { return now; }), &item.settings, true);
    item.controller->showProgressOf(model);
    MenuPopoverView& view = item.controller->popoverView();
    EXPECT_FALSE(view.showsStartButton());

    // Writing to the store is not enough on its own: the test then loads the model, and that is
    // what brings the new values to the view. The popover is never opened in between.
    runTask(store->save(completion(now.addSecs(-60)), {}, {}));
    runTask(store->append({}, {card(now.addDays(-2))}));
    runTask(model.load());
    EXPECT_EQ(view.streakText(), QStringLiteral("1 jour de série"));
    // The goal is read from the snapshot, so the check does not depend on the default daily goal.
    EXPECT_EQ(view.goalAccessibleName(),
              QStringLiteral("1 corrections sur %1 aujourd'hui").arg(model.snapshot().dailyGoal));
    EXPECT_TRUE(view.showsStartButton());
    // The label may be given as accessible name or as visible text, so either one counts.
    bool startsReview = false;
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>())
        startsReview |= button->accessibleName() == QStringLiteral("Commencer") ||
                        button->text() == QStringLiteral("Commencer");
    EXPECT_TRUE(startsReview);

    runTask(store->save(completion(now.addSecs(-30)), {}, {}));
    runTask(model.load());
    EXPECT_EQ(view.goalAccessibleName(),
              QStringLiteral("2 corrections sur %1 aujourd'hui").arg(model.snapshot().dailyGoal));
}
