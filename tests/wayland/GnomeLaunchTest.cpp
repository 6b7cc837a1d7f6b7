#include "LaunchedApp.h"
#include "ShellInput.h"
#include "access/AtspiBus.h"
#include "access/desktop/DesktopAccessibility.h"
#include "access/desktop/FieldApp.h"
#include "kit/async/AsyncEvent.h"
#include "panel/PanelPlacement.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QAbstractButton>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <gtest/gtest.h>
// GIO names a structure member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

using namespace corvane;
using namespace corvane::test;
using namespace corvane::test::keysym;

// The application launched as the executable launches it in GNOME 43 on Wayland (gnome-session: the shell,
// gsd-media-keys running the custom keybindings), over the scripted engine, with a native GTK 3 window in
// front. Keys reach the shell through Mutter's remote-desktop interface, as a person's would.
namespace {

struct Desktop {
    DesktopBackends backends = chooseBackends(DesktopFacts::gather(QProcessEnvironment::systemEnvironment()));
};

std::optional<qint32> activeProcess() {
    const auto active = AtspiBus::shared()->activeApplication();
    return active ? std::optional(active->processID) : std::nullopt;
}

// The host's field holds `text` with `selected` selected, and the host is the application in front.
void selectInHost(FieldApp& host, const QString& text, const QString& selected) {
    host.send(QStringLiteral("text ") + text);
    ASSERT_EQ(host.send(QStringLiteral("focus field")), QStringLiteral("done"));
    ASSERT_EQ(host.send(QStringLiteral("select ") + selected), QStringLiteral("done"));
    ASSERT_TRUE(processUntil([&] { return activeProcess() == host.pid(); }))
        << "the host never came in front";
}

// A reply that stays loading until its gate opens.
std::shared_ptr<AsyncEvent> holdReply(LaunchedApp& app, const QString& corrected) {
    auto gate = std::make_shared<AsyncEvent>();
    app.services.scripted->add(
        ScriptedReply::gated(gate, QStringLiteral(R"({"corrected": "%1"})").arg(corrected)));
    return gate;
}

bool panelShown(LaunchedApp& app) {
    return app.panel().isVisible() && app.panel().windowHandle() && app.panel().windowHandle()->isExposed();
}

// Presses Ctrl+Alt+Space, the correct shortcut, until the panel shows: gsd-media-keys follows the settings
// through dconf, so the first presses may come before it has. Answers the time from the last press to the
// panel on screen.
std::optional<qint64> pressUntilShown(LaunchedApp& app, ShellInput& keyboard, int attempts) {
    QElapsedTimer sincePress;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        sincePress.start();
        keyboard.tap({control, alt, space});
        if (processUntil([&] { return panelShown(app); }, 1500))
            return sincePress.elapsed();
    }
    return std::nullopt;
}

// The panel's glass at the top centre of the screen, as on a desktop that tells neither where the
// selection nor where the pointer is.
void expectAtTopCentre(LaunchedApp& app) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = app.panel().geometry();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << frame.x() << " " << frame.width();
    EXPECT_EQ(frame.top(), screen.top() + int(PanelPlacement::fixedPlaceTop - PanelPlacement::glassMargin));
}

} // namespace

// Shortcut, capture of the native selection, the panel at its fixed place leaving the host in front while
// the reply loads, the result taking the keyboard, and Return writing the correction into the host; three
// more rounds print the time from the key press to the panel on screen.
TEST(GnomeLaunch, TheShortcutCorrectsTheNativeSelectionThroughThePanelAtTheTopCentre) {
    ASSERT_TRUE(turnDesktopAccessibilityOn());
    const Desktop desktop;
    ASSERT_EQ(desktop.backends.shortcuts, ShortcutBackend::gnomeKeybinding)
        << qPrintable(describe(desktop.backends));
    ShellInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    LaunchedApp app(false, true, desktop.backends);
    ASSERT_EQ(app.windows().shortcuts().binding(ShortcutName::correct).state, ShortcutBinding::State::bound);
    FieldApp host(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(host.isReady());

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString wrong = QStringLiteral("I has %1 cats.").arg(round + 2);
        const QString right = QStringLiteral("I have %1 cats.").arg(round + 2);
        selectInHost(host, QStringLiteral("Bonjour. %1 Merci.").arg(wrong), wrong);
        if (HasFatalFailure())
            return;
        const auto gate = holdReply(app, right);
        const auto shownAfter = pressUntilShown(app, keyboard, round == 0 ? 10 : 1);
        ASSERT_TRUE(shownAfter) << "the shortcut never showed the panel";
        if (round > 0)
            std::printf("key press to panel shown: %lld ms\n", static_cast<long long>(*shownAfter));

        ASSERT_TRUE(app.session().selection());
        EXPECT_EQ(app.session().selection()->text, wrong);
        expectAtTopCentre(app);
        EXPECT_FALSE(processUntil([&] { return app.panel().isActiveWindow(); }, 300))
            << "the panel took the keyboard while loading";
        EXPECT_EQ(activeProcess(), host.pid()) << "the host left the front";

        gate->set();
        ASSERT_TRUE(processUntil([&] { return app.session().phase().isResult() && app.panelHasKeyboard(); }))
            << "the result never took the keyboard";
        keyboard.tap({returnKey});
        EXPECT_TRUE(processUntil([&] {
            return host.text() == QStringLiteral("Bonjour. %1 Merci.").arg(right);
        })) << qPrintable(host.text());
        ASSERT_TRUE(processUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));
    }
}

namespace {

// What takes the panel away: another application opened, the focus moved in the host, a click in the host,
// or Escape; while the reply is loading (the panel on screen without the keyboard) or once it is shown (the
// panel holding it).
enum class Outside { anotherApplication, focusMovedInTheHost, clickInTheHost, escape };
struct DismissalCase {
    const char* name;
    Outside outside;
    bool whileLoading;
};

// New windows open in the middle of the screen, where the clicks go.
void centreNewWindows() {
    GSettings* mutter = g_settings_new("org.gnome.mutter");
    g_settings_set_boolean(mutter, "center-new-windows", true);
    g_object_unref(mutter);
    g_settings_sync();
}

} // namespace

// XInput2 sees no click on a native Wayland window: the panel goes when another application comes in front
// or the focus moves (the accessibility bus tells), and on its own Escape. The host keeps its text.
TEST(GnomeLaunch, ThePanelGoesWhenAnotherApplicationComesInFrontTheFocusMovesOrOnEscape) {
    const DismissalCase cases[] = {
        {"another application, loading", Outside::anotherApplication, true},
        {"focus moved in the host, loading", Outside::focusMovedInTheHost, true},
        {"a click in the host, shown", Outside::clickInTheHost, false},
        {"Escape, shown", Outside::escape, false},
    };
    ASSERT_TRUE(turnDesktopAccessibilityOn());
    centreNewWindows();
    const Desktop desktop;
    ShellInput input;
    LaunchedApp app(false, true, desktop.backends);
    FieldApp host(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(host.isReady());
    const QPoint middle = QGuiApplication::primaryScreen()->geometry().center();
    bool first = true;
    for (const DismissalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("Bonjour. I has a cat. Merci.");
        selectInHost(host, text, QStringLiteral("I has a cat."));
        if (HasFatalFailure())
            return;
        const auto gate = holdReply(app, QStringLiteral("I have a cat."));
        ASSERT_TRUE(pressUntilShown(app, input, first ? 10 : 1)) << "the shortcut never showed the panel";
        first = false;
        if (!c.whileLoading) {
            gate->set();
            ASSERT_TRUE(
                processUntil([&] { return app.session().phase().isResult() && app.panelHasKeyboard(); }));
        }

        std::optional<FieldApp> other;
        switch (c.outside) {
        case Outside::anotherApplication:
            other.emplace(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
            break;
        case Outside::focusMovedInTheHost:
            host.send(QStringLiteral("focus password"));
            break;
        case Outside::clickInTheHost:
            input.clickAt(middle, QGuiApplication::primaryScreen()->geometry().bottomRight());
            break;
        case Outside::escape:
            input.tap({escape});
            break;
        }
        EXPECT_TRUE(processUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }))
            << "the panel stayed";
        gate->set();
        EXPECT_EQ(host.text(), text);
        if (!app.session().phase().isIdle())
            app.session().dismiss();
    }
}

// Nothing on GNOME tells where the selection is: once the person drags the panel by its glass, the next one
// opens where they left it.
TEST(GnomeLaunch, TheNextPanelOpensWhereThePersonLastDraggedIt) {
    ASSERT_TRUE(turnDesktopAccessibilityOn());
    const Desktop desktop;
    ShellInput input;
    LaunchedApp app(false, true, desktop.backends);
    FieldApp host(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(host.isReady());
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().bottomRight();
    selectInHost(host, QStringLiteral("Bonjour. I has a cat. Merci."), QStringLiteral("I has a cat."));
    app.services.scripted->add(ScriptedReply::withText(R"({"corrected": "I have a cat."})"));
    ASSERT_TRUE(pressUntilShown(app, input, 10));
    ASSERT_TRUE(processUntil([&] { return app.session().phase().isResult() && app.panelHasKeyboard(); }));
    // The result's size reaches the window system in turn.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(processUntil(
        [&] { return std::abs(app.panel().geometry().center().x() - screen.center().x()) <= 1; }));

    // The header's free space, left of the close button.
    QAbstractButton* close = nullptr;
    for (QAbstractButton* button : app.panel().findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Fermer (Échap)"))
            close = button;
    ASSERT_TRUE(close);
    const QPoint grip = close->mapToGlobal(QPoint(-60, close->height() / 2));
    const QPoint before = app.panel().geometry().topLeft();
    auto& floating = static_cast<FloatingPanel&>(app.panel());
    input.moveTo(grip, corner);
    // The press must find the pointer over the panel.
    ASSERT_TRUE(processUntil([&] { return QCursor::pos() == grip; }));
    input.button(true);
    // Past the drag distance the window manager takes the move; each step is waited for, as a hand moves.
    for (int step = 0; step < 4 && !floating.wasDragged(); ++step) {
        input.moveBy(-5, 0);
        processUntil([&] { return floating.wasDragged(); }, 300);
    }
    ASSERT_TRUE(floating.wasDragged());
    QPoint at = app.panel().geometry().topLeft();
    for (int step = 0; step < 10; ++step) {
        input.moveBy(-20, 20);
        processUntil([&] { return app.panel().geometry().topLeft() != at; }, 1000);
        at = app.panel().geometry().topLeft();
    }
    input.button(false);
    const QPoint dragged = before + QPoint(-200, 200);
    EXPECT_TRUE(processUntil([&] {
        return (app.panel().geometry().topLeft() - dragged).manhattanLength() <= 4;
    })) << "the panel is at "
        << app.panel().geometry().x() << "," << app.panel().geometry().y();
    const QPoint left = app.panel().geometry().topLeft();
    input.tap({escape});
    ASSERT_TRUE(processUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));

    selectInHost(host, QStringLiteral("Bonjour. I has a dog. Merci."), QStringLiteral("I has a dog."));
    const auto gate = holdReply(app, QStringLiteral("I have a dog."));
    ASSERT_TRUE(pressUntilShown(app, input, 1));
    EXPECT_EQ(app.panel().geometry().topLeft(), left);
    // The person's press on the panel came after the last event Corvane saw: the result takes the keyboard
    // all the same.
    gate->set();
    EXPECT_TRUE(processUntil([&] { return app.session().phase().isResult() && app.panelHasKeyboard(); }));
    input.tap({escape});
    EXPECT_TRUE(processUntil([&] { return !app.panel().isVisible() && app.session().phase().isIdle(); }));
}
