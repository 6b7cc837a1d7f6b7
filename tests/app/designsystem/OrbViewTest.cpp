/*
 * Checks the orb widget from its inputs to its pixels: the environment's clock, the speed, pause
 * and frozen time settle the frame's time, and the palette or a forced theme settles whether it
 * paints dark. Manual clocks make each expected time exact. The later tests render the view,
 * compare it with the dots that the orb code computes for the same state and time, and look at
 * whether painting set the window's timeline running.
 */
#include "designsystem/OrbView.h"

#include "designsystem/DesignRender.h"
#include "designsystem/WindowTimeline.h"
#include "orb/OrbPresets.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using orb::OrbSize;
using orb::OrbState;

// The motion flags stay at their defaults, so a view given this environment animates. The manual
// clock stands at the given time and moves only when told to.
ThemeEnvironment liveEnvironment(const CorvanePalette& palette, double now) {
    ThemeEnvironment environment;
    environment.palette = palette;
    environment.clock = std::make_shared<ManualAnimationClock>(now);
    return environment;
}

TEST(OrbViewTest, TimeFollowsClockSpeedPauseAndFrozenTime) {
    OrbView view(OrbState::working);
    view.setEnvironment(liveEnvironment(CorvanePalette::graphite(), 100));
    const double rate = 1.885;
    // The clock is multiplied by the rate of the working state: 1.885 × 100 is 188.5, and 377 once
    // the speed is 2.
    EXPECT_DOUBLE_EQ(view.frameTime().t, rate * 100);
    EXPECT_TRUE(view.frameTime().animating);
    view.setSpeed(2);
    EXPECT_DOUBLE_EQ(view.frameTime().t, rate * 2 * 100);
    view.setPaused(true);
    // A paused orb ignores the clock and shows a fixed moment, 0.6 s, still scaled by rate and
    // speed: 0.6 × 1.885 × 2 is 2.262.
    EXPECT_DOUBLE_EQ(view.frameTime().t, 0.6 * rate * 2);
    EXPECT_FALSE(view.frameTime().animating);
    view.setFrozenTime(1.2);
    EXPECT_DOUBLE_EQ(view.frameTime().t, 1.2); // frozen wins, not multiplied by the rate
    // Frozen time and pause are both lifted first, otherwise they would mask the effect of reduced
    // motion checked next.
    view.setFrozenTime(std::nullopt);
    view.setPaused(false);
    view.setSpeed(1);
    ThemeEnvironment reduced = liveEnvironment(CorvanePalette::graphite(), 100);
    reduced.reducesMotion = true;
    view.setEnvironment(reduced);
    EXPECT_DOUBLE_EQ(view.frameTime().t, 0.6 * rate);
    view.setEnvironment(test::stillEnvironment(CorvanePalette::givre(), 100));
    EXPECT_FALSE(view.frameTime().animating);
}

TEST(OrbViewTest, ThemeAndSize) {
    OrbView view(OrbState::shaping);
    view.setEnvironment(test::stillEnvironment(CorvanePalette::graphite()));
    EXPECT_TRUE(view.paintsDark()); // automatic follows the dark palette
    view.setEnvironment(test::stillEnvironment(CorvanePalette::givre()));
    EXPECT_FALSE(view.paintsDark());
    // An explicit theme wins over the light palette still in place.
    view.setTheme(orb::OrbTheme::dark);
    EXPECT_TRUE(view.paintsDark());
    EXPECT_EQ(view.size(), QSize(64, 64));
    view.setDisplaySize(32);
    EXPECT_EQ(view.size(), QSize(32, 32));
    // The nominal size changes while the display size is still set, so 20 can only appear once the
    // display size is cleared.
    view.setNominalSize(OrbSize::px20);
    view.setDisplaySize(std::nullopt);
    EXPECT_EQ(view.size(), QSize(20, 20));
}

TEST(OrbViewTest, PaintsTheFrameScaledToItsSide) {
    for (const CorvanePalette* palette : {&CorvanePalette::givre(), &CorvanePalette::graphite()}) {
        OrbView view(OrbState::shaping);
        view.setDisplaySize(32);
        // Frozen at 0 so that the view paints the very frame computed for comparison below.
        view.setFrozenTime(0);
        view.setEnvironment(test::stillEnvironment(*palette));
        const QImage image = test::renderWidget(view);
        test::keepRender(image,
                         QStringLiteral("orb-view-shaping-32-") + QLatin1String(test::paletteName(*palette)));
        EXPECT_EQ(image.size(), QSize(64, 64));
        // The first dot of the circle sits at the top centre, drawn at half scale; grey 0.1 or its inverse.
        const orb::OrbFrame frame = orb::orbFrame(OrbState::shaping, OrbSize::px64, 0);
        // The frame is laid out for a side of 64 and shown at 32, so its coordinates are halved.
        const QColor dot = test::colourAt(image, QPointF(frame.dots[0].x / 2, frame.dots[0].y / 2));
        // Grey 0.1 of 255 rounds to 26, and its inverse 0.9 to 230.
        const int grey = palette->isDark ? 230 : 26;
        EXPECT_TRUE(test::near(dot, QColor(grey, grey, grey), 3)) << dot.name().toStdString();
        EXPECT_EQ(test::colourAt(image, {16, 16}).alpha(), 0); // the circle's middle stays clear
    }
}

TEST(OrbViewTest, AnimatesThroughTheWindowTimelineUnlessStill) {
    QWidget window;
    auto* view = new OrbView(OrbState::searching, OrbSize::px20, &window);
    view->setEnvironment(liveEnvironment(CorvanePalette::graphite(), 50));
    // The frame is painted before the timeline is examined, here and for the still orb, so both
    // are judged after the same step.
    test::renderWidget(*view);
    EXPECT_TRUE(WindowTimeline::of(view)->isRunning());

    // A window of its own keeps the first orb's running timeline out of this check.
    QWidget stillWindow;
    auto* still = new OrbView(OrbState::searching, OrbSize::px20, &stillWindow);
    ThemeEnvironment reduced = liveEnvironment(CorvanePalette::graphite(), 50);
    reduced.reducesMotion = true;
    still->setEnvironment(reduced);
    test::renderWidget(*still);
    EXPECT_FALSE(WindowTimeline::of(still)->isRunning());
}

TEST(OrbViewTest, AccessibleNameIsTheStateLabel) {
    OrbView view(OrbState::breathing);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Thinking…"));
    // The name must follow the state of a living view, not the one it was built with.
    view.setState(OrbState::working);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Name),
              QStringLiteral("Working…"));
}

} // namespace
} // namespace corvane
