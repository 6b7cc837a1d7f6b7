#include "panel/ReplacementOverlay.h"

#include "kit/diff/ReplacementPlan.h"
#include "kit/session/ManualSessionTimer.h"
#include "platform/Compositor.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace corvane;

// The overlay's window covers the scene grown by its margin on every side: one arrival 18 high at
// (100, 200, 60, 18) has a margin of 26, so the window stands at (74, 174), 112 x 70. Without a compositor
// nothing plays and no window shows, and a compositor stopping ends the play at once.
TEST(ReplacementOverlay, TheWindowCoversTheSceneGrownByItsMargin) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    ReplacementScene scene;
    scene.arrivals.append(QRectF(100, 200, 60, 18));
    auto timer = std::make_shared<ManualSessionTimer>();

    ReplacementOverlayController overlay(timer, std::make_shared<FixedCompositor>(true));
    ASSERT_TRUE(overlay.play(scene, ThemeEnvironment{}));
    EXPECT_TRUE(overlay.isPlaying());
    EXPECT_TRUE(overlay.window()->isVisible());
    EXPECT_EQ(overlay.window()->geometry(), QRect(74, 174, 112, 70));
    auto stopping = std::make_shared<FixedCompositor>(true);
    ReplacementOverlayController stopped(timer, stopping);
    ASSERT_TRUE(stopped.play(scene, ThemeEnvironment{}));
    stopping->setRunning(false);
    EXPECT_FALSE(stopped.isPlaying());
    EXPECT_FALSE(stopped.window()->isVisible());

    ReplacementOverlayController flat(timer, std::make_shared<FixedCompositor>(false));
    EXPECT_FALSE(flat.play(scene, ThemeEnvironment{}));
    EXPECT_FALSE(flat.isPlaying());
    EXPECT_FALSE(flat.window()->isVisible());
}
