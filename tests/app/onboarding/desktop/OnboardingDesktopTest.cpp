#include "DesktopSession.h"
#include "access/AccessibilityPermission.h"
#include "designsystem/OrbView.h"
#include "kit/models/ModelCatalogModel.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "onboarding/FadeGhost.h"
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingPieces.h"
#include "onboarding/OnboardingShortcutStep.h"
#include "onboarding/OnboardingTipView.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWelcomeStep.h"
#include "onboarding/OnboardingWindow.h"
#include "onboarding/ReadyProvisioner.h"
#include "platform/X11KeyGrabber.h"
#include "results/RunText.h"
#include "settings/ShortcutRecorder.h"
#include "shortcuts/GlobalShortcuts.h"
#include "support/RenderOutput.h"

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

// Whether every entrance and fade under `window` is over: each removes itself when done.
bool isStill(QWidget* window) {
    if (!window->findChildren<FadeGhost*>().isEmpty())
        return false;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (qobject_cast<StepInEffect*>(widget->graphicsEffect()))
            return false;
    return true;
}

// The screen's own pixels under `widget`, as the X server shows them, kept for a person to look at.
void keepScreenshot(QWidget* widget, const QString& name) {
    QCoreApplication::processEvents();
    const QRect frame(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QPixmap shot = widget->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    EXPECT_FALSE(shot.isNull());
    corvane::test::keepRender(shot.toImage(), name);
}

// Another X client holds Ctrl+Alt+Space, the default correct shortcut, before Corvane starts: the practice
// step and the tray tip say "Non défini" and why, never the keys; the step offers its recorder at once, and a
// free combination recorded there is bound and practised with the real keys.
TEST(OnboardingDesktop, AShortcutAnotherClientHoldsIsNonDefiniAndThePracticeStepRecordsAFreeOne) {
    corvane::test::ForeignKeyGrab other(XK_space, corvane::test::ForeignKeyGrab::ctrl |
                                                      corvane::test::ForeignKeyGrab::alt);
    OnboardingRun run;
    const auto grabber = X11KeyGrabber::open();
    ASSERT_TRUE(grabber);
    GlobalShortcuts shortcuts(run.store, grabber.get());
    int practised = 0;
    for (const ShortcutName name : {ShortcutName::correct, ShortcutName::translate})
        shortcuts.declare(name);
    // As the shell does: the correct shortcut, pressed while the practice step is in front, is its try.
    shortcuts.onKeyUp(ShortcutName::correct, [&] { practised += run.controller.takePracticeShortcut(); });
    shortcuts.onKeyUp(ShortcutName::translate, [] {});
    ASSERT_EQ(shortcuts.binding(ShortcutName::correct).reason, ShortcutBinding::Reason::heldElsewhere);
    run.controller.setShortcuts(OnboardingShortcuts::live(shortcuts), liveOnboardingRecorder(shortcuts));

    OnboardingWindow* window = run.showActive();
    OnboardingModel& model = run.controller.model();
    model.setSharesCrashReports(false);
    model.setSharesUsageStatistics(false);
    while (model.step() != OnboardingStep::shortcut && model.canAdvance())
        model.advance();
    ASSERT_EQ(model.step(), OnboardingStep::shortcut);
    QCoreApplication::processEvents();
    auto* step = qobject_cast<OnboardingShortcutStep*>(run.controller.view()->stepView());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->keys(), std::nullopt);
    EXPECT_EQ(step->title(), QStringLiteral("Non défini"));
    EXPECT_EQ(step->reason(), QStringLiteral("Ctrl+Alt+Space est déjà pris par un autre programme."));
    ASSERT_TRUE(step->isRecording()) << "the recorder is offered at once";
    auto* recorder = step->findChild<ShortcutRecorder*>();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->shownText(), QStringLiteral("Non défini")) << "the step beside it says why";
    // Every text on screen is whole.
    for (RunText* text : step->findChildren<RunText*>())
        if (text->isVisibleTo(step) && text->hasHeightForWidth())
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
    ASSERT_TRUE(waitFor([&] { return isStill(window); }));
    keepScreenshot(window, QStringLiteral("desktop-practice-held-elsewhere"));

    // The tip under the tray icon says the same.
    {
        std::unique_ptr<QWidget> tip(
            OnboardingTipView::make(shortcuts.binding(ShortcutName::correct), [] {}));
        auto* view = static_cast<OnboardingTipView*>(tip.get());
        EXPECT_EQ(
            view->message()->text(),
            QStringLiteral("Corriger : Non défini. Ctrl+Alt+Space est déjà pris par un autre programme. "
                           "Choisis-en un autre dans Réglages › Raccourcis, depuis cette icône. Tu y "
                           "trouveras aussi ta progression."));
        tip->setWindowFlag(Qt::FramelessWindowHint);
        tip->move(40, 40);
        tip->show();
        ASSERT_TRUE(waitFor([&] { return tip->isVisible() && tip->windowHandle()->isExposed(); }));
        EXPECT_GE(view->message()->height(), view->message()->heightForWidth(view->message()->width()));
        keepScreenshot(tip.get(), QStringLiteral("desktop-tip-held-elsewhere"));
    }
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));

    // The offered recorder takes a free combination with the real keys, and the step shows it as working.
    clickWithThePointer(recorder);
    ASSERT_TRUE(waitFor([&] { return recorder->isRecording(); }));
    press({XK_Control_L, XK_Alt_L}, XK_k);
    ASSERT_TRUE(waitFor([&] { return shortcuts.binding(ShortcutName::correct).isBound(); }));
    ASSERT_TRUE(waitFor([&] { return step->keys().has_value(); }));
    EXPECT_EQ(step->keys(),
              (ShortcutKeys{{QStringLiteral("Ctrl"), QStringLiteral("Alt")}, QStringLiteral("K")}));
    EXPECT_EQ(step->title(), QStringLiteral("Corriger la sélection"));
    EXPECT_TRUE(step->reason().isEmpty());
    EXPECT_NE(step->okLink(), nullptr);

    // Practising: the real keys, from the X server, try the shortcut.
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    press({XK_Control_L, XK_Alt_L}, XK_k);
    ASSERT_TRUE(waitFor([&] { return model.hasTriedShortcut(); }));
    EXPECT_EQ(practised, 1);
    ASSERT_TRUE(waitFor([&] { return step->triedCard() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return isStill(window); }));
    keepScreenshot(window, QStringLiteral("desktop-practice-recorded-and-tried"));
    run.controller.hide();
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
