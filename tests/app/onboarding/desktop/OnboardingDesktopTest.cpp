#include "DesktopSession.h"
#include "access/AccessibilityPermission.h"
#include "designsystem/OrbView.h"
#include "kit/models/ModelCatalogModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWelcomeStep.h"
#include "onboarding/OnboardingWindow.h"
#include "onboarding/ReadyProvisioner.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

using namespace corvane;

namespace {

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Presses the keys through XTest, so that they reach the focused window as the X server delivers them.
void press(std::initializer_list<KeySym> modifiers, KeySym key) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    for (const KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, 0);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, 0);
    for (const KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), False, 0);
    XSync(display, False);
    XCloseDisplay(display);
}

// Clicks the middle of `widget` with the real pointer.
void clickWithThePointer(QWidget* widget) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
}

struct OnboardingRun {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    int finished = 0;
    int dismissed = 0;
    // Without a tray host there is no icon to fly to.
    OnboardingController controller{
        settings,
        ModelCatalogModel::create(std::make_shared<corvane::testing::ReadyProvisioner>(), LLMModel{}),
        OnboardingController::Desktop::live([] { return std::optional<QRect>(); }),
        [this](auto) { ++finished; }, [this](auto) { ++dismissed; }};

    OnboardingWindow* showActive() {
        controller.show();
        OnboardingWindow* window = controller.window();
        EXPECT_TRUE(waitFor([&] { return window->isActiveWindow(); })) << "the window takes the focus";
        return window;
    }
};

} // namespace

TEST(OnboardingDesktop, OpensCentredAndTheCancelKeysClose) {
    OnboardingRun run;
    OnboardingWindow* window = run.showActive();
    const QRect available = window->screen()->availableGeometry();
    EXPECT_LE((window->frameGeometry().center() - available.center()).manhattanLength(), 4);
    EXPECT_EQ(window->frameGeometry().size(), QSize(880, 700)) << "no decoration";

    press({XK_Control_L, XK_Shift_L}, XK_w);
    QTest::qWait(300);
    EXPECT_TRUE(window->isVisible()) << "Ctrl+Shift+W does nothing";
    press({}, XK_Escape);
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(run.dismissed, 1);
    EXPECT_TRUE(run.settings.hasSeenWelcome());

    EXPECT_EQ(run.finished, 0);
}

// The window shows before the window manager activates it: the welcome's words and orb start moving once
// it does. A click on "Commencer" replaces the step the button belonged to; Return then still goes to
// the footer's button, step after step.
TEST(OnboardingDesktop, TheWelcomeMovesAndReturnAdvancesAfterAClick) {
    OnboardingRun run;
    OnboardingWindow* window = run.showActive();
    auto* welcome = qobject_cast<OnboardingWelcomeStep*>(run.controller.view()->stepView());
    ASSERT_NE(welcome, nullptr);
    auto* stage = welcome->findChild<WordFlowStage*>();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(waitFor([&] { return stage->flowTime() > 0.5; })) << "the words flow";
    EXPECT_TRUE(stage->findChild<OrbView*>()->frameTime().animating);

    auto& m = run.controller.model();
    clickWithThePointer(welcome->startButton());
    ASSERT_TRUE(waitFor([&] { return m.step() == OnboardingStep::access; }));
    press({}, XK_Return);
    EXPECT_TRUE(waitFor([&] { return m.step() == OnboardingStep::languages; })) << "Return after the click";
    press({}, XK_KP_Enter);
    EXPECT_TRUE(waitFor([&] { return m.step() == OnboardingStep::shortcut; })) << "and the keypad's Enter";
    EXPECT_TRUE(window->isVisible());
    run.controller.hide();
}

TEST(OnboardingDesktop, CtrlWCloses) {
    OnboardingRun run;
    OnboardingWindow* window = run.showActive();
    press({XK_Control_L}, XK_w);
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(run.dismissed, 1);
}

TEST(OnboardingDesktop, ShownAgainAfterAHideItTakesTheKeyboard) {
    OnboardingRun run;
    OnboardingWindow* window = run.showActive();
    press({}, XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    for (int round = 0; round < 2; ++round) {
        run.controller.show();
        EXPECT_TRUE(waitFor([&] { return window->isActiveWindow(); })) << "round " << round;
        // The keys reach it: the desktop's focus and Qt's active window agree.
        press({}, XK_Escape);
        EXPECT_TRUE(waitFor([&] { return !window->isVisible(); })) << "round " << round;
    }
    EXPECT_EQ(run.dismissed, 3);
}

TEST(OnboardingDesktop, AccessibilityIsTurnedOnOnlyByTheButton) {
    // Start from a desktop with accessibility off, whatever the session bus began with.
    auto off = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Set"));
    off << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(false));
    QDBusConnection::sessionBus().call(off);
    ASSERT_TRUE(waitFor([] { return !AccessibilityPermission::isGranted(); }));
    OnboardingRun run;
    run.showActive();
    QTest::qWait(1500); // the watch reads at least once more
    EXPECT_FALSE(AccessibilityPermission::isGranted()) << "the watch only reads";
    EXPECT_FALSE(run.controller.model().isAccessGranted());
    run.controller.openAccessSettings();
    EXPECT_TRUE(waitFor([] { return AccessibilityPermission::isGranted(); }));
    EXPECT_TRUE(waitFor([&] { return run.controller.model().isAccessGranted(); }, 2500));
    run.controller.hide();
}

TEST(OnboardingDesktop, FinishingWithoutATrayHostLeavesNoOverlay) {
    OnboardingRun run;
    OnboardingWindow* window = run.showActive();
    auto& m = run.controller.model();
    m.setSharesCrashReports(false);
    m.setSharesUsageStatistics(true);
    while (m.step() != OnboardingStep::download)
        m.advance();
    run.controller.finish();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(run.finished, 1);
    QTest::qWait(200);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->metaObject()->className();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // A real window manager places, decorates (or not) and focuses the window.
    corvane::test::ensureWindowManager();
    const int result = RUN_ALL_TESTS();
    corvane::test::stopWindowManager();
    return result;
}
