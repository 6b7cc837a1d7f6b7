/*
 * Tests the toast that announces a reward, from its subtitle and place to its life on screen. The
 * layout functions are checked on plain values. The timing runs on a manual timer that the tests
 * advance by hand, and its callbacks write show, fade and hide into a list to compare. The last
 * test builds the real controller and window, and looks at the entrance effect with a compositor
 * and the window's cut without one.
 */
#include "panel/RewardToast.h"

#include "design/AnimationClock.h"
#include "designsystem/PopIn.h"
#include "kit/session/ManualSessionTimer.h"
#include "panel/RewardToastTiming.h"
#include "platform/Compositor.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

Reward reward(qint64 xp, qint64 today = 1, qint64 goal = 5) {
    Reward r;
    r.xp = xp;
    r.todayCount = today;
    r.dailyGoal = goal;
    return r;
}

// The callbacks write through this, so a Toasts value must stay where it was built; a copy's
// timing would still report to the first one. timer comes before timing because members are
// initialised in that order.
struct Toasts {
    std::shared_ptr<ManualSessionTimer> timer = std::make_shared<ManualSessionTimer>();
    QStringList events;
    RewardToastTiming timing{timer,
                             {[this](const Reward& r) { events << QStringLiteral("show %1").arg(r.xp); },
                              [this] { events << QStringLiteral("fade"); },
                              [this] { events << QStringLiteral("hide"); }}};
};

} // namespace

TEST(RewardToast, SubtitleFirstMatchWins) {
    Reward levelAndBadge = reward(10);
    levelAndBadge.leveledUpTo = 4;
    levelAndBadge.newBadges = {Badge{}, Badge{}};
    levelAndBadge.newBadges[0].title = QStringLiteral("Première");
    EXPECT_EQ(RewardToastLayout::subtitle(levelAndBadge), QStringLiteral("Niveau 4 atteint"));
    Reward badges = levelAndBadge;
    badges.leveledUpTo.reset();
    // Both badges now have a title, so the check below shows that the first one in the list is
    // named.
    badges.newBadges[1].title = QStringLiteral("Seconde");
    EXPECT_EQ(RewardToastLayout::subtitle(badges), QStringLiteral("Badge débloqué : Première"));
    // Only the reward that reaches the goal mentions it: 5 of 5 does, while 6 of 5 is already past
    // it and has no subtitle.
    EXPECT_EQ(RewardToastLayout::subtitle(reward(10, 5, 5)), QStringLiteral("Objectif du jour atteint"));
    EXPECT_EQ(RewardToastLayout::subtitle(reward(10, 6, 5)), std::nullopt);
}

TEST(RewardToast, PlacedUnderThePanelTopOrAboveThePointerInsideTheScreen) {
    const QRectF visible(0, 0, 900, 600);
    const QSizeF size(240, 110);
    // Centred on the panel: 400 + 300 / 2 - 240 / 2 = 430. The top lies 82 below the panel's top
    // edge at 300.
    EXPECT_EQ(RewardToastLayout::origin(size, QRectF(400, 300, 300, 200), {}, visible), QPointF(430, 382));
    // Near the corner the card is held inside the screen, at the largest origin that fits: 900 -
    // 240 = 660 and 600 - 110 = 490.
    EXPECT_EQ(RewardToastLayout::origin(size, std::nullopt, QPointF(880, 580), visible), QPointF(660, 490));
    EXPECT_EQ(RewardToastLayout::origin(size, std::nullopt, QPointF(880, 580), QRectF()), QPointF(0, 0))
        << "no screen: the origin";
}

TEST(RewardToast, ANewerRewardReplacesAPendingOneAndACancelledOneShowsNothing) {
    Toasts t;
    t.timing.schedule(reward(10), RewardToastTiming::settle);
    t.timer->advance(1.0);
    t.timing.schedule(reward(20), RewardToastTiming::settle);
    // Two seconds after the first schedule its reward would have shown, had the second not
    // replaced it. The wait restarted with the second, which comes 1.25 s after its own schedule.
    t.timer->advance(1.0);
    EXPECT_TRUE(t.events.isEmpty());
    t.timer->advance(0.25);
    EXPECT_EQ(t.events, QStringList{QStringLiteral("show 20")});

    t.events.clear();
    t.timing.schedule(reward(30), RewardToastTiming::settle);
    t.timing.cancelPending();
    t.timer->advance(2.0); // the shown toast runs its course; the cancelled one never comes
    EXPECT_EQ(t.events, (QStringList{QStringLiteral("fade"), QStringLiteral("hide")}));
}

TEST(RewardToast, LivesOnePointSixSecondsFadesAQuarterAndANewToastRestartsItsLife) {
    Toasts t;
    t.timing.schedule(reward(10), 0);
    t.timer->advance(0);
    t.timer->advance(1.59);
    EXPECT_EQ(t.events, QStringList{QStringLiteral("show 10")});
    t.timer->advance(0.01);
    EXPECT_EQ(t.events.last(), QStringLiteral("fade"));
    // A new toast during the fade: the old fade never hides it, and it lives its own full 1.6 s.
    t.timing.show(reward(20));
    t.timer->advance(1.59);
    EXPECT_EQ(t.events,
              (QStringList{QStringLiteral("show 10"), QStringLiteral("fade"), QStringLiteral("show 20")}));
    t.timer->advance(0.01 + 0.25);
    EXPECT_EQ(t.events.mid(3), (QStringList{QStringLiteral("fade"), QStringLiteral("hide")}));
}

// The toast makes the entrance of the first element of a group: hidden when it comes, in place once the
// entrance has played; under reduce motion it only fades in.
TEST(RewardToast, EntersAsTheFirstElementOfItsGroup) {
    for (const bool reduced : {false, true}) {
        auto clock = std::make_shared<ManualAnimationClock>(1000);
        ThemeEnvironment environment;
        environment.clock = clock;
        environment.reducesMotion = reduced;
        ToastController toasts(std::make_shared<ManualSessionTimer>(),
                               std::make_shared<FixedCompositor>(true));
        toasts.present(reward(12), std::nullopt, environment);
        auto* view = toasts.window()->findChild<RewardToastView*>();
        ASSERT_TRUE(view);
        auto* entrance = qobject_cast<PopInEffect*>(view->graphicsEffect());
        ASSERT_TRUE(entrance) << "no entrance, reduced " << reduced;
        // Starting needs the real event loop, but the manual clock stands still meanwhile. The
        // look read next is therefore the very first one of the entrance, however long the wait
        // took.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entrance->hasStarted(); }));
        EXPECT_EQ(entrance->look(clock->now()), PopIn::hidden(reduced, false)) << reduced;
        clock->advance(2);
        EXPECT_TRUE(entrance->isFinished(clock->now())) << reduced;
    }
    // Without a compositor the window is cut to the card, which would fade in from black: it is shown whole.
    ToastController toasts(std::make_shared<ManualSessionTimer>(), std::make_shared<FixedCompositor>(false));
    toasts.present(reward(12), std::nullopt, ThemeEnvironment{});
    auto* view = toasts.window()->findChild<RewardToastView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->graphicsEffect(), nullptr);
    EXPECT_FALSE(toasts.window()->mask().isEmpty());
}
