#include "DesktopSession.h"
#include "FieldApp.h"
#include "LaunchedApp.h"
#include "SettingsPortal.h"
#include "access/AccessibilityPermission.h"
#include "access/SystemFocusAccess.h"
#include "access/AtspiBus.h"
#include "access/desktop/DesktopAccessibility.h"
#include "onboarding/OnboardingController.h"
#include "onboarding/OnboardingWindow.h"
#include "panel/PanelController.h"
#include "panel/PanelRootView.h"
#include "shell/DesktopAppearance.h"
#include "shell/LiveShellWindows.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QClipboard>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <gtest/gtest.h>
// After gtest: X11 defines macros (None, Bool) that clash with its names.
// clang-format off
#include "CompositorSelectionOwner.h"
#include <X11/keysym.h>
// clang-format on

using namespace corvane;
using namespace corvane::test;

namespace {

const QString busName = LaunchedApp::busName;

std::string describe(const SessionPhase& phase) {
    if (const auto* failed = std::get_if<SessionPhase::Failed>(&phase.value))
        return "failed: " + failed->error.logDescription().toStdString();
    return "phase " + std::to_string(phase.value.index());
}

// Presses and releases Ctrl+Alt+Space, the correct shortcut of a fresh configuration.
void pressCorrectShortcut(FakeInput& input) {
    input.key(XK_Control_L, true);
    input.key(XK_Alt_L, true);
    input.key(XK_space, true);
    input.key(XK_space, false);
    input.key(XK_Alt_L, false);
    input.key(XK_Control_L, false);
}

} // namespace

// openbox as it ships holds Alt+Space (its window menu) and many Ctrl+Alt keys; the four defaults of a
// fresh configuration bind all the same. (Writing back through the default shortcut: LaunchWriteBack.)
TEST(LaunchDesktop, OnAFreshConfigurationTheFourDefaultShortcutsBind) {
    LaunchedApp app(false, false);
    for (const ShortcutName name : allCases<ShortcutName>()) {
        const ShortcutBinding binding = app.windows().shortcuts().binding(name);
        EXPECT_EQ(binding.state, ShortcutBinding::State::bound) << rawValue(name).toStdString();
        EXPECT_EQ(binding.keys, defaultCombination(name));
    }
    // The window manager's own keys are really held here: a former default asks for one of them.
    app.windows().shortcuts().setCombination(ShortcutName::correct,
                                             formerDefaultCombination(ShortcutName::correct));
    EXPECT_EQ(app.windows().shortcuts().binding(ShortcutName::correct).reason,
              ShortcutBinding::Reason::heldElsewhere);
}

TEST(LaunchDesktop, TheDesktopFilesActionShowsThePanelWithTheResult) {
    LaunchedApp app(false, false);
    app.services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    // The action reads the primary selection, as it holds the words selected in any X11 application.
    QGuiApplication::clipboard()->setText(QStringLiteral("I has a cat."), QClipboard::Selection);

    app.call(QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"),
             {QStringLiteral("correct"), QVariant::fromValue(QVariantList{}), QVariantMap{}});
    ASSERT_TRUE(waitUntil([&] { return app.session().phase().isResult(); }, 10000));
    EXPECT_EQ(app.services.scripted->calls().size(), 1);
    EXPECT_TRUE(app.services.scripted->calls().first().request.user.contains(QStringLiteral("I has a cat.")));
    ASSERT_TRUE(waitUntil([&] { return app.panelHasKeyboard(); })) << "the result takes the keyboard";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(app.panel().geometry()));

    FakeInput input;
    input.tap(XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));
}

// Without accessibility, a text handed over by Services runs without asking for it; the shortcut asks
// (the desktop's accessibility comes on) and its request starts all the same.
TEST(LaunchDesktop, OnlyTheShortcutAsksForAccessibility) {
    LaunchedApp app(false, false);
    turnDesktopAccessibilityOff();
    ASSERT_TRUE(waitUntil([] { return !AccessibilityPermission::isGranted(); }));
    app.services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    FakeInput input;

    app.call(busName, QStringLiteral("correctSelection"), {QStringLiteral("I has a cat.")});
    ASSERT_TRUE(waitUntil([&] { return app.session().phase().isResult(); }, 10000));
    EXPECT_FALSE(AccessibilityPermission::isGranted());
    ASSERT_TRUE(waitUntil([&] { return app.panelHasKeyboard(); }));
    input.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));

    pressCorrectShortcut(input);
    EXPECT_TRUE(waitUntil([] { return AccessibilityPermission::isGranted(); }));
    EXPECT_TRUE(waitUntil([&] { return !app.session().phase().isIdle(); })) << "the request starts anyway";
    // Nothing to capture here: the failure card takes the keyboard, and Escape closes it. Having turned
    // accessibility on, it says that Qt applications already open must be started again.
    ASSERT_TRUE(waitUntil([&] { return app.session().phase().isFailed() && app.panelHasKeyboard(); }));
    const QList<QLabel*> labels = app.panel().findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == AccessibilityPermission::restartNote();
    }));
    input.tap(XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !app.panel().isVisible(); }));
}

namespace {

enum class Road { shortcut, services };

struct WriteBackCase {
    const char* name;
    const char* field;
    Road road;
};

class LaunchWriteBack : public ::testing::TestWithParam<WriteBackCase> {};

// "I has a cat." selected in the host's field, a correction asked by the road, and its result shown with
// the keyboard.
void requestOnHost(LaunchedApp& app, FieldApp& host, FakeInput& input, Road road) {
    ASSERT_TRUE(host.isReady());
    host.send(QStringLiteral("text Bonjour. I has a cat. Merci."));
    ASSERT_EQ(host.send(QStringLiteral("focus field")), QStringLiteral("done"));
    host.send(QStringLiteral("select I has a cat."));
    input.moveTo(640, 600);
    pump(300); // the host's window is managed and active

    if (road == Road::shortcut)
        pressCorrectShortcut(input);
    else
        app.call(busName, QStringLiteral("correctSelection"), {QStringLiteral("I has a cat.")});
    ASSERT_TRUE(waitUntil([&] { return app.session().phase().isResult(); }, 15000))
        << describe(app.session().phase());
    ASSERT_TRUE(waitUntil([&] { return app.panelHasKeyboard(); }));
}

} // namespace

// The whole road of a correction: the words selected in another application's field, the request, the
// panel's result, Return, and the field holding the corrected words. The shortcut captures through the
// accessibility bus and writes there; a text handed over by Services has no element to write to and is
// pasted into the host, which is brought back to the front first.
namespace {

// Requests a correction on the host's selection with `reply` as the model's answer, then presses Return:
// the host's field ends up holding "I have a cat." in place of the selection.
void expectReturnWritesTheCorrection(const WriteBackCase& c, const QString& reply) {
    LaunchedApp app(false, true);
    app.services.scripted->add(ScriptedReply::withText(reply));
    FieldApp host(QString::fromUtf8(c.field));
    FakeInput input;
    requestOnHost(app, host, input, c.road);
    if (::testing::Test::HasFatalFailure())
        return;

    input.tap(XK_Return);
    EXPECT_TRUE(processUntil([&] { return host.text() == QStringLiteral("Bonjour. I have a cat. Merci."); }))
        << qPrintable(host.text());
    // The write-back ends (the user's clipboard is given back) before the session goes idle.
    EXPECT_TRUE(waitUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));
}

} // namespace

TEST_P(LaunchWriteBack, ReturnWritesTheCorrectionIntoTheHostField) {
    expectReturnWritesTheCorrection(GetParam(), QStringLiteral(R"({"corrected": "I have a cat."})"));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LaunchWriteBack,
    ::testing::Values(WriteBackCase{"GtkByAccessibility", CORVANE_GTK_FIELD, Road::shortcut},
                      WriteBackCase{"QtByAccessibility", CORVANE_QT_FIELD, Road::shortcut},
                      WriteBackCase{"GtkByPaste", CORVANE_GTK_FIELD, Road::services},
                      WriteBackCase{"QtByPaste", CORVANE_QT_FIELD, Road::services}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

class LaunchNulReply : public ::testing::TestWithParam<WriteBackCase> {};

} // namespace

// The model's reply holds a NUL, raw and as a JSON escape: Return writes the corrected words whole without
// it, and never leaves the selection deleted with nothing in its place.
TEST_P(LaunchNulReply, ReturnWritesTheCorrectionWithoutTheNul) {
    expectReturnWritesTheCorrection(GetParam(), QStringLiteral("{\"corrected\": \"I have\\u0000 a") +
                                                    QChar(u'\0') + QStringLiteral(" cat.\"}"));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LaunchNulReply,
    ::testing::Values(WriteBackCase{"Gtk3", CORVANE_GTK_FIELD, Road::shortcut},
                      WriteBackCase{"Gtk4", CORVANE_GTK4_VIEW, Road::shortcut},
                      WriteBackCase{"Qt", CORVANE_QT_FIELD, Road::shortcut}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

class LaunchAgain : public ::testing::TestWithParam<WriteBackCase> {};

} // namespace

// The shortcut pressed again while the panel shows the result (and holds the keyboard): the host's field,
// read at the first capture, still holds its selection, so the request runs on it again; a text handed
// over by Services cannot be read again without the host in front, so the result stays. Neither loses the
// result nor fails as "Rien à traiter".
TEST_P(LaunchAgain, ASecondPressWhileAResultIsShownNeverFailsAsNothingToProcess) {
    const WriteBackCase& c = GetParam();
    LaunchedApp app(false, true);
    app.services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    app.services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat!"})"));
    FieldApp host(QString::fromUtf8(c.field));
    FakeInput input;
    requestOnHost(app, host, input, c.road);
    if (HasFatalFailure())
        return;

    bool failed = false;
    QObject::connect(&app.session(), &AssistSession::phaseChanged, [&] {
        failed = failed || app.session().phase().isFailed();
    });
    pressCorrectShortcut(input);
    const QString expected =
        c.road == Road::shortcut ? QStringLiteral("I have a cat!") : QStringLiteral("I have a cat.");
    EXPECT_TRUE(waitUntil([&] {
        const auto* shown = app.session().phase().correction();
        return shown && shown->corrected == expected;
    }, 10000)) << describe(app.session().phase());
    pump(300);
    EXPECT_FALSE(failed) << describe(app.session().phase());
    EXPECT_TRUE(app.session().phase().isResult()) << describe(app.session().phase());
    EXPECT_EQ(app.services.scripted->calls().size(), c.road == Road::shortcut ? 2 : 1);

    // The result shown is still the one Return writes into the host.
    ASSERT_TRUE(waitUntil([&] { return app.panelHasKeyboard(); }));
    input.tap(XK_Return);
    EXPECT_TRUE(processUntil([&] {
        return host.text() == QStringLiteral("Bonjour. ") + expected + QStringLiteral(" Merci.");
    })) << qPrintable(host.text());
    EXPECT_TRUE(waitUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LaunchAgain,
    ::testing::Values(WriteBackCase{"GtkByAccessibility", CORVANE_GTK_FIELD, Road::shortcut},
                      WriteBackCase{"QtByAccessibility", CORVANE_QT_FIELD, Road::shortcut},
                      WriteBackCase{"GtkByPaste", CORVANE_GTK_FIELD, Road::services}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct Editor {
    const char* name;
    const char* program;
};

// The text of the focused element of the application in front, as the accessibility bus reads it.
std::optional<QString> frontText(SystemFocusAccess& focus) {
    const auto front = focus.frontmostApp();
    const auto element = front ? focus.focusedElement(*front) : nullptr;
    return element ? element->value() : std::nullopt;
}

} // namespace

// Not run by the test suites (it needs mousepad, gedit and gnome-text-editor): the round trip a person
// makes, 20 times in each editor, select all -> shortcut -> Return, with every other reply of the engine
// holding a NUL (raw or as a JSON escape). Prints, per editor, how many texts were written, kept as they
// were (the result copied) and lost (neither the old text nor the new one left). Run with
//   --gtest_also_run_disabled_tests --gtest_filter='*EditorRoundTrips*'
TEST(LaunchDesktop, DISABLED_EditorRoundTrips) {
    const Editor editors[] = {{"mousepad", "mousepad"}, {"gedit", "gedit"},
                              {"gnome-text-editor", "gnome-text-editor"}};
    constexpr int runs = 20;
    for (const Editor& editor : editors) {
        LaunchedApp app(false, true);
        SystemFocusAccess focus(AtspiBus::shared());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lettre.txt"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Je suis allé a la plage hier.");
        out.close();
        ScopedProcess host(QString::fromUtf8(editor.program), {file});
        FakeInput input;
        ASSERT_TRUE(waitUntil([&] { return frontText(focus).value_or(QString()).contains(u"plage"); }, 20000))
            << editor.name << " never showed its document";
        int written = 0, kept = 0, lost = 0;
        QString before = *frontText(focus);
        for (int run = 0; run < runs; ++run) {
            const QString corrected = QStringLiteral("Je suis allé à la plage, essai %1.").arg(run);
            QString reply = QStringLiteral(R"({"corrected": "%1"})").arg(corrected);
            if (run % 4 == 1)
                reply.insert(reply.indexOf(u'à'), QStringLiteral("\u0000"));
            else if (run % 4 == 3)
                reply.insert(reply.indexOf(u'à'), QChar(u'\0'));
            app.services.scripted->add(ScriptedReply::withText(reply));
            input.key(XK_Control_L, true);
            input.tap(XK_a);
            input.key(XK_Control_L, false);
            pressCorrectShortcut(input);
            const bool shown = waitUntil([&] { return app.session().phase().isResult(); }, 15000) &&
                               waitUntil([&] { return app.panelHasKeyboard(); });
            if (shown) {
                input.tap(XK_Return);
                waitUntil([&] { return !app.panel().isVisible() || app.session().notice().has_value(); });
            }
            // Back to the editor, whatever the panel showed.
            if (app.panel().isVisible())
                input.tap(XK_Escape);
            waitUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); });
            waitUntil([&] { return frontText(focus).has_value(); });
            const QString after = frontText(focus).value_or(QString());
            if (after.contains(corrected))
                ++written;
            else if (after.contains(before))
                ++kept;
            else
                ++lost;
            if (!after.contains(corrected) && !after.contains(before))
                std::printf("%s run %d lost: \"%s\" -> \"%s\"\n", editor.name, run, qPrintable(before),
                            qPrintable(after));
            before = after.isEmpty() ? before : after;
        }
        std::printf("%s: %d runs, %d written, %d kept (copied), %d lost\n", editor.name, runs, written, kept,
                    lost);
        std::fflush(stdout);
        EXPECT_EQ(lost, 0) << editor.name;
    }
}

TEST(LaunchDesktop, TheOnboardingsPracticeStepTakesTheCorrectShortcut) {
    LaunchedApp app(true, false);
    OnboardingController& onboarding = *app.windows().onboarding();
    ASSERT_TRUE(waitUntil([&] { return onboarding.window() && onboarding.window()->isActiveWindow(); }))
        << "the first launch opens the onboarding";
    OnboardingModel& model = onboarding.model();
    if (model.learnedLanguages().empty())
        model.toggleLearned(Language::english);
    while (model.step() != OnboardingStep::shortcut && model.canAdvance())
        model.advance();
    ASSERT_TRUE(model.interceptsShortcut());

    FakeInput input;
    pressCorrectShortcut(input);
    EXPECT_TRUE(waitUntil([&] { return model.hasTriedShortcut(); }));
    pump(300);
    EXPECT_TRUE(app.session().phase().isIdle()) << "no request";
    EXPECT_FALSE(app.panel().isVisible());
    // The shortcut's grab takes the keyboard for the length of the press; it comes back to the onboarding.
    EXPECT_TRUE(waitUntil([&] { return onboarding.window()->isActiveWindow(); }, 2000))
        << "the onboarding keeps the keyboard";

    // On the next step the shortcut takes its usual road again.
    model.advance();
    pressCorrectShortcut(input);
    // Nothing to capture here: the failure card takes the keyboard, and Escape closes it.
    ASSERT_TRUE(waitUntil([&] { return app.session().phase().isFailed() && app.panelHasKeyboard(); }));
    input.tap(XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !app.panel().isVisible(); }));
}

TEST(LaunchDesktop, AFinishedOnboardingFliesIntoTheTrayIcon) {
    ScopedTray tray;
    ASSERT_TRUE(tray.isAvailable());
    FakeInput input;
    CompositorSelectionOwner compositor(input.display()); // the flight's overlay needs one
    LaunchedApp app(true, false);
    // Docked once the tray has embedded it, at the top right.
    ASSERT_TRUE(waitUntil(
        [&] { return app.windows().iconFrame() && app.windows().iconFrame()->left() > 640; }, 10000));
    OnboardingController& onboarding = *app.windows().onboarding();
    ASSERT_TRUE(waitUntil([&] { return onboarding.window() && onboarding.window()->isVisible(); }));

    OnboardingModel& model = onboarding.model();
    if (model.learnedLanguages().empty())
        model.toggleLearned(Language::english);
    model.setSharesCrashReports(false);
    model.setSharesUsageStatistics(false);
    while (model.step() != OnboardingStep::download && model.canAdvance())
        model.advance();
    ASSERT_TRUE(model.canAdvance()) << "the model is installed";
    onboarding.finish();
    EXPECT_TRUE(onboarding.isFlying()) << "a tray icon and a compositor: the window flies into the icon";
    EXPECT_FALSE(onboarding.window()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !onboarding.isFlying(); }));
    EXPECT_TRUE(app.settings().hasSeenWelcome());
    EXPECT_EQ(app.services.telemetry->events().last().name(), QStringLiteral("onboarding_ended"));
}

// The launched application takes the desktop's scheme and motion setting from the settings portal at
// start and follows their changes while its panel shows, as a person switching their desktop sees it.
TEST(LaunchDesktop, ThePanelFollowsTheDesktopsSchemeAndMotionLive) {
    qunsetenv("CORVANE_REDUCE_MOTION");
    SettingsPortal portal(2, {QStringLiteral("org.freedesktop.appearance/color-scheme=uint32 2")});
    LaunchedApp app(false, false);
    app.settings().setPanelTheme(PanelTheme::system);
    DesktopAppearance& desktop = app.windows().appearance();
    ASSERT_TRUE(waitUntil([&] { return desktop.preferences().colorScheme == 2u; }));
    app.services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    QGuiApplication::clipboard()->setText(QStringLiteral("I has a cat."), QClipboard::Selection);
    app.call(QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"),
             {QStringLiteral("correct"), QVariant::fromValue(QVariantList{}), QVariantMap{}});
    ASSERT_TRUE(waitUntil([&] { return app.session().phase().isResult() && app.panel().isVisible(); }, 10000));
    const auto shown = [&] { return app.windows().panel()->rootView()->environment(); };
    EXPECT_EQ(shown().palette, CorvanePalette::givre());

    portal.set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    EXPECT_TRUE(waitUntil([&] { return shown().palette == CorvanePalette::graphite(); }));
    portal.set(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
    EXPECT_TRUE(waitUntil([&] { return shown().reducesMotion; }));
}
