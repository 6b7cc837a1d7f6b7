/*
 * Runs the onboarding controller from showing its window to the end of a run, which is reported
 * through one callback when finished and through another when dismissed. The fixture supplies
 * accessibility access, the tray icon's position and the compositor as values a test can change
 * midway, and the controller asks for them through callbacks. Finishing works only from the
 * download step and either ends at once or first flies a picture of the window into the icon. The
 * remaining tests check the pure parts directly: which keys cancel, when a flight is possible and
 * how its picture moves.
 */
#include "onboarding/OnboardingController.h"

#include "kit/models/ModelCatalogModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "onboarding/FlightOverlay.h"
#include "onboarding/FlightTarget.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWelcomeStep.h"
#include "onboarding/OnboardingWindow.h"
#include "onboarding/ReadyProvisioner.h"
#include "platform/Compositor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Members are initialised in declaration order, so the compositor flag precedes the compositor
// that reads it and the controller comes last, after everything it is handed. Its callbacks
// capture this, so the fixture cannot be moved.
struct Fixture {
    explicit Fixture(bool compositorRunning = false) : compositorRunning(compositorRunning) {}

    bool compositorRunning;
    std::shared_ptr<FixedCompositor> compositor = std::make_shared<FixedCompositor>(compositorRunning);
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    std::shared_ptr<ModelCatalogModel> catalog =
        ModelCatalogModel::create(std::make_shared<corvane::testing::ReadyProvisioner>(), LLMModel{});
    bool accessGranted = false;
    int accessRequests = 0;
    // Counts how often the controller asks for the access state, which lets a test tell a new read
    // from a remembered answer.
    int accessReads = 0;
    std::vector<OnboardingController::Summary> finished;
    std::vector<OnboardingController::Summary> dismissed;
    // Read through a callback at the moment the controller needs it, so a test may set it after
    // the window is shown. Empty means that there is no tray icon.
    std::optional<QRect> icon;
    // The comma expressions count the call first and then yield or set the state. A request grants
    // access immediately, as if the user had agreed.
    OnboardingController controller{settings,
                                    catalog,
                                    {[this] { return ++accessReads, accessGranted; },
                                     [this] { ++accessRequests, accessGranted = true; },
                                     [this] { return icon; }, compositor},
                                    [this](auto s) { finished.push_back(s); },
                                    [this](auto s) { dismissed.push_back(s); }};

    // Walks to the download step, the only one where finish() is accepted. If some step refuses to
    // advance the loop stops there instead of spinning, finish() is ignored, and the caller's
    // expectations fail.
    void finishRun() {
        auto& m = controller.model();
        m.setSharesCrashReports(false);
        m.setSharesUsageStatistics(false);
        while (m.canAdvance() && m.step() != OnboardingStep::download)
            m.advance();
        controller.finish();
    }
};

} // namespace

TEST(OnboardingWindow, CancelKeys) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool cancels;
    };
    // The keypad flag is ignored, so Ctrl+W still cancels with it set, but Shift is not:
    // Ctrl+Shift+W and Shift+Escape both leave the window open.
    for (const Case c :
         {Case{Qt::Key_Escape, Qt::NoModifier, true}, Case{Qt::Key_W, Qt::ControlModifier, true},
          Case{Qt::Key_W, Qt::ControlModifier | Qt::KeypadModifier, true},
          Case{Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false},
          Case{Qt::Key_W, Qt::AltModifier, false}, Case{Qt::Key_W, Qt::NoModifier, false},
          Case{Qt::Key_Escape, Qt::ShiftModifier, false}, Case{Qt::Key_Q, Qt::ControlModifier, false}})
        EXPECT_EQ(OnboardingWindow::isCancelKey(c.key, c.modifiers), c.cancels)
            << c.key << " " << c.modifiers;
}

TEST(OnboardingController, EscapeCancelsOnceAndMarksTheWelcomeSeen) {
    Fixture f;
    f.controller.show();
    OnboardingWindow* window = f.controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(880, 700));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);

    // A near miss first: it shows that the window handles the key without treating it as a cancel.
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // Exactly one report, although cancelling also hides the window, which could otherwise be
    // counted as a second dismissal.
    ASSERT_EQ(f.dismissed.size(), 1u);
    EXPECT_FALSE(f.dismissed.front().isFinished);
    EXPECT_TRUE(f.settings.hasSeenWelcome());
    EXPECT_TRUE(f.finished.empty());

    // A close request from the window manager is a cancel too, and the window is kept.
    f.controller.show();
    // The same pointer as before, so the window was only hidden by the cancel and can be shown
    // again.
    EXPECT_EQ(f.controller.window(), window);
    window->close();
    EXPECT_EQ(f.dismissed.size(), 2u);
}

TEST(OnboardingController, ShowFrontsAVisibleRunAndRestartsAHiddenOne) {
    Fixture f;
    f.controller.show();
    auto& m = f.controller.model();
    // Two advances lead from the welcome over the access step to the languages, where an answer
    // can be left behind to look for later.
    m.advance();
    m.advance();
    m.toggleLearned(Language::german);
    // The window is still visible, so this only brings it forward: the step and the chosen
    // language have to survive.
    f.controller.show();
    EXPECT_EQ(m.step(), OnboardingStep::languages);
    EXPECT_TRUE(m.isLearned(Language::german));

    f.controller.hide();
    // Taken while hidden, so that a higher count afterwards can only come from showing the window
    // again. Access is then granted from outside, without a request through the controller.
    const int reads = f.accessReads;
    f.accessGranted = true;
    f.controller.show();
    // m was obtained before the restart and is still used here, so a restart has to reset the
    // model in place and not replace it.
    EXPECT_EQ(m.step(), OnboardingStep::welcome);
    EXPECT_FALSE(m.isLearned(Language::german));
    EXPECT_GT(f.accessReads, reads);
    EXPECT_TRUE(m.isAccessGranted()) << "read again at once";
    EXPECT_EQ(f.accessRequests, 0) << "only the access button turns accessibility on";
    f.controller.openAccessSettings();
    EXPECT_EQ(f.accessRequests, 1);
}

TEST(OnboardingController, FinishWithoutFlightEndsAtOnce) {
    Fixture f;
    f.controller.show();
    f.controller.finish(); // refused off the download step
    EXPECT_TRUE(f.controller.window()->isVisible());
    EXPECT_TRUE(f.finished.empty());

    // An icon alone is not enough: the fixture's compositor is off by default, so the run ends
    // inside finish() without any event being processed.
    f.icon = QRect(1200, 0, 24, 24); // no compositor: no flight
    f.finishRun();
    EXPECT_FALSE(f.controller.window()->isVisible());
    EXPECT_FALSE(f.controller.isFlying());
    ASSERT_EQ(f.finished.size(), 1u);
    EXPECT_TRUE(f.finished.front().isFinished);
    EXPECT_TRUE(f.dismissed.empty());
    // The run is already over, so a second call must not report it again.
    f.controller.finish();
    EXPECT_EQ(f.finished.size(), 1u);
}

TEST(OnboardingController, FinishFliesAStillPictureIntoTheIcon) {
    // The compositor has to be running from the start for the flight to be possible.
    Fixture f(true);
    f.controller.show();
    const QRect screen = f.controller.window()->screen()->geometry();
    // The tray icon moves after launch: the provider handed in later is the one asked.
    f.controller.setIconFrame(
        [&] { return std::optional(QRect(screen.right() - 30, screen.top() + 2, 24, 24)); });
    // The window disappears at once and only the picture remains on screen, so isFlying() and a
    // hidden window go together until the end is reported.
    f.finishRun();
    EXPECT_TRUE(f.controller.isFlying());
    EXPECT_FALSE(f.controller.window()->isVisible());
    EXPECT_TRUE(f.finished.empty()) << "the end is reported once the flight is over";
    // The flight needs the event loop to progress, so events are processed in passes of up to 20
    // ms. The limit of 3 s turns a flight that never lands into a failed expectation instead of a
    // hang.
    QDeadlineTimer deadline(3000);
    while (f.finished.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(f.finished.size(), 1u);
    EXPECT_FALSE(f.controller.isFlying());
}

// Without a compositor the window is cut to its card and the screen-wide flight would show black: the
// window follows the compositor, and a compositor stopping mid-flight lands it at once.
TEST(OnboardingController, TheWindowAndTheFlightFollowTheCompositorStopping) {
    Fixture f(true);
    f.controller.show();
    QWidget* window = f.controller.window();
    // In Qt an empty mask means that the window is not clipped at all, so "empty" here stands for
    // the whole window being visible.
    EXPECT_TRUE(window->mask().isEmpty()) << "whole with a compositor";
    f.compositor->setRunning(false);
    EXPECT_FALSE(window->mask().isEmpty()) << "cut without";
    EXPECT_FALSE(window->mask().contains(QPoint(2, 2))) << "the glow margin is cut";
    EXPECT_TRUE(window->mask().contains(window->rect().center()));
    f.compositor->setRunning(true);
    EXPECT_TRUE(window->mask().isEmpty());

    const QRect screen = window->screen()->geometry();
    // Placed within the window's own screen, since an icon elsewhere would rule out the flight.
    f.icon = QRect(screen.right() - 30, screen.top() + 2, 24, 24);
    f.finishRun();
    ASSERT_TRUE(f.controller.isFlying());
    // No events are processed after this line: landing and reporting have to happen inside the
    // compositor's notification.
    f.compositor->setRunning(false);
    EXPECT_FALSE(f.controller.isFlying());
    EXPECT_EQ(f.finished.size(), 1u);
}

TEST(OnboardingController, PracticeShortcutIsTakenOnlyOnItsStepWhileActive) {
    Fixture f;
    f.controller.show();
    OnboardingWindow* window = f.controller.window();
    QApplication::setActiveWindow(window);
    // Without an active window each refusal below would pass for the wrong reason.
    ASSERT_TRUE(f.controller.isWindowActive());
    EXPECT_FALSE(f.controller.takePracticeShortcut()) << "on the welcome the press takes its normal road";
    auto& m = f.controller.model();
    while (m.step() != OnboardingStep::shortcut)
        m.advance();
    // A true result means that the press was used up by the practice step, which also records it
    // as tried.
    EXPECT_TRUE(f.controller.takePracticeShortcut());
    EXPECT_TRUE(m.hasTriedShortcut());
    f.controller.hide();
    EXPECT_FALSE(f.controller.isWindowActive());
    // The refusal now comes with the window hidden and inactive, so the press is free for its
    // normal use again.
    EXPECT_FALSE(f.controller.takePracticeShortcut());
}

// Return is the default button's whatever holds the keyboard, including once the control clicked last
// went away with its step ("Commencer" of the welcome, then "Plus tard" of the access step...).
TEST(OnboardingController, ReturnAdvancesAfterAClickReplacedTheStep) {
    Fixture f;
    f.controller.show();
    OnboardingWindow* window = f.controller.window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto& m = f.controller.model();
    // The cast fails if the first step shown is not the welcome, and the assertion then stops the
    // test before the button is used.
    auto* welcome = qobject_cast<OnboardingWelcomeStep*>(f.controller.view()->stepView());
    ASSERT_NE(welcome, nullptr);
    QAbstractButton* start = welcome->startButton();
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
    ASSERT_EQ(m.step(), OnboardingStep::access);
    // Objects passed to deleteLater() go away only when such events are delivered. Forcing that
    // here removes a step view waiting for deletion, along with the button just clicked, so
    // neither start nor welcome may be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The keys go where the desktop sends them: the focused widget, else the window.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    EXPECT_EQ(m.step(), OnboardingStep::languages) << "Return after the welcome's own button";
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    EXPECT_EQ(m.step(), OnboardingStep::shortcut);
    // Back to the welcome with the mouse, then Return starts the flow again.
    QAbstractButton* back = f.controller.view()->backButton();
    // Three steps back: shortcut, languages, access, welcome. The button belongs to the
    // surrounding view and not to a step, so one pointer serves for all three clicks.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    ASSERT_EQ(m.step(), OnboardingStep::welcome);
    // The last click was on the back button, yet Return has to go forward and not press that
    // button again.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    EXPECT_EQ(m.step(), OnboardingStep::access);
    f.controller.hide();
}

// The accessibility bus is read only while the window shows, however it goes: hidden by the controller,
// cancelled by a key, or hidden by the desktop.
TEST(OnboardingController, TheAccessWatchRunsOnlyWhileTheWindowShows) {
    Fixture f;
    // One fixture serves all three rounds, so each also checks that the watch starts again after
    // the previous way of stopping it. The last round hides the window directly, without the
    // controller being told, so the watch has to follow the window's own visibility.
    for (int road = 0; road < 3; ++road) {
        f.controller.show();
        EXPECT_TRUE(f.controller.isWatchingAccess()) << road;
        OnboardingWindow* window = f.controller.window();
        if (road == 0)
            f.controller.hide();
        else if (road == 1)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->hide();
        EXPECT_FALSE(window->isVisible()) << road;
        EXPECT_FALSE(f.controller.isWatchingAccess()) << road;
    }
}

TEST(OnboardingFlight, TargetNeedsMotionCompositorAndAnIconOnTheWindowsScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QRect icon(1240, 4, 24, 24);
    struct Case {
        const char* name;
        bool reduces;
        bool compositor;
        std::optional<QRect> screen;
        std::optional<QRect> icon;
        bool flies;
    };
    // Each refused case differs from the first in a single input. The icon's middle decides about
    // the screen: at 1270 with a width of 16 it is 1277, still inside 0 to 1279, whereas the icon
    // at 1300 has its middle at 1307, outside.
    for (const Case& c :
         {Case{"all there", false, true, screen, icon, true},
          Case{"reduced motion", true, true, screen, icon, false},
          Case{"no compositor", false, false, screen, icon, false},
          Case{"no tray icon", false, true, screen, std::nullopt, false},
          Case{"no screen", false, true, std::nullopt, icon, false},
          Case{"icon on another screen", false, true, screen, QRect(1300, 4, 24, 24), false},
          Case{"icon straddling, middle inside", false, true, screen, QRect(1270, 4, 16, 16), true}})
        EXPECT_EQ(flightTarget(c.reduces, c.compositor, c.screen, c.icon).has_value(), c.flies) << c.name;
}

TEST(OnboardingFlight, PictureHoldsThenFliesShrinkingAndFading) {
    const QPointF start(640, 400), target(1252, 16);
    EXPECT_EQ(FlightOverlay::frame(0, start, target), (FlightOverlay::Frame{start, 1, 1}));
    // The first 0.22 of the progress is the hold: the picture shrinks from 1 to 0.9 in place and
    // stays fully opaque. Movement and fading belong to the rest.
    const auto held = FlightOverlay::frame(0.22, start, target);
    EXPECT_EQ(held.centre, start);
    EXPECT_DOUBLE_EQ(held.scale, 0.9);
    EXPECT_DOUBLE_EQ(held.opacity, 1);
    const auto landed = FlightOverlay::frame(1, start, target);
    EXPECT_EQ(landed.centre, target);
    // The picture ends at 3 percent of its size and not at nothing. It vanishes through its
    // opacity, which reaches 0 at the same moment.
    EXPECT_NEAR(landed.scale, 0.03, 1e-12);
    EXPECT_DOUBLE_EQ(landed.opacity, 0);
    EXPECT_DOUBLE_EQ(FlightOverlay::eased(0), 0);
    // The end of the curve is compared with a tolerance, while its start has to be 0 so that the
    // flight begins exactly where the hold left the picture.
    EXPECT_NEAR(FlightOverlay::eased(1), 1, 1e-9);
    EXPECT_LT(FlightOverlay::eased(0.3), 0.3) << "slow start";
}
