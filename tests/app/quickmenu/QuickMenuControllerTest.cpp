/*
 * Drives the quick menu's controller with fake surroundings and checks when the menu shows, where
 * it stands and which commands it sends. A context click asks for the selection at once, but the
 * menu appears only after a delay, if nothing has prevented it by then. Choosing a command closes
 * the menu and sends the command after a second delay, so the tests wait in real time. Points go
 * in with their origin at the bottom left and y growing upwards, while the selection is asked for
 * in top-left coordinates.
 */
#include "quickmenu/QuickMenuController.h"

#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "quickmenu/QuickMenuPanel.h"
#include "shell/DesktopAppearance.h"
#include "shortcuts/FakeKeyGrabber.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using Target = QuickMenuLayout::Target;

namespace {

// The controller comes last because it is built from the members above it. Its callbacks capture
// this, so a Menu must stay where it was made and not be copied or moved.
struct Menu {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    test::FakeKeyGrabber grabber;
    GlobalShortcuts shortcuts{store, &grabber};
    // An empty value stands for a click with nothing selected.
    std::optional<SelectionPeek> peekAnswer =
        SelectionPeek{QStringLiteral("Editeur"), QStringLiteral("org.example.Editor")};
    std::vector<QPointF> peeked;
    bool busy = false;
    std::vector<QuickCommand> commands;
    DesktopAppearance desktop;
    // The callbacks read peekAnswer and busy each time they are called, so a test can change
    // either between the click and the end of the delay.
    QuickMenuController controller{settings,
                                   [this](QPointF p) {
                                       peeked.push_back(p);
                                       return peekAnswer;
                                   },
                                   [this] { return busy; }, [this](QuickCommand c) { commands.push_back(c); },
                                   &shortcuts, &desktop};

    // A point in the middle of the primary screen, bottom-left space.
    static QPointF middle() {
        const QRect g = QGuiApplication::primaryScreen()->geometry();
        return {g.width() / 2.0, g.height() / 2.0};
    }
    // The extra 80 ms allow for a timer that fires late; the waits for a command below use the
    // same slack.
    void waitProbe() { QTest::qWait(QuickMenuController::probeDelayMs + 80); }
    // A point on a row of the shown card (card coordinates → bottom-left space).
    QPointF onCard(QPointF card) const {
        // Card points count down from the top edge. With y growing upwards, that edge is the
        // larger y and so the rectangle's bottom(): for left 300 and bottom() 500, card point
        // (100, 20) becomes (400, 480).
        return {controller.glass().left() + card.x(), controller.glass().bottom() - card.y()};
    }
};

} // namespace

TEST(QuickMenuController, AContextClickShowsTheMenuAfterTheProbeWithTheSettingsOfThatMoment) {
    Menu m;
    for (const ShortcutName name : allCases<ShortcutName>()) {
        m.shortcuts.declare(name);
        m.shortcuts.onKeyUp(name, [] {});
    }
    // A row names only keys that really work.
    m.grabber.heldElsewhere = {KeyCombination{Qt::Key_K, ShortcutModifier::command}};
    // The combination is marked as held elsewhere before it is set, so the attempt to take it is
    // refused. The rephrase row then shows no key, although the setting names one.
    m.shortcuts.setCombination(ShortcutName::rephrase, KeyCombination{Qt::Key_K, ShortcutModifier::command});
    m.settings.setTargetLanguage(Language::spanish);
    m.controller.contextMenuRequested(Menu::middle());
    EXPECT_TRUE(m.controller.isProbing());
    EXPECT_FALSE(m.controller.isShown());
    m.waitProbe();
    ASSERT_TRUE(m.controller.isShown());
    ASSERT_EQ(m.peeked.size(), 1u);
    EXPECT_EQ(m.peeked[0], QuickMenuController::toTopLeft(Menu::middle()));
    EXPECT_EQ(m.controller.model().target(), Language::spanish);
    EXPECT_EQ(m.controller.model().rows(), QuickMenu::rows(Language::spanish));
    EXPECT_EQ(m.controller.model().shortcuts().value(QuickCommand::correct()),
              QStringLiteral("Ctrl+Alt+Space"));
    // Key names appear in French, where Maj is the Shift key.
    EXPECT_EQ(m.controller.model().shortcuts().value(QuickCommand::translate()),
              QStringLiteral("Ctrl+Alt+Maj+Space"));
    EXPECT_FALSE(m.controller.model().shortcuts().contains(QuickCommand::rephrase()));
    EXPECT_FALSE(m.controller.model().shortcuts().contains(QuickCommand::explainMistakes()));
    // The panel is the card grown by 28 on every side.
    const QRect panel = m.controller.panel().geometry();
    // 28 on both sides adds 56 to each dimension, so the panel measures 312 by 274 while the
    // language list is closed.
    EXPECT_EQ(panel.size(), QSize(256 + 56, 218 + 56));
    EXPECT_EQ(m.controller.panel().view().environment().palette, CorvanePalette::givre());
}

TEST(QuickMenuController, WhatPreventsTheMenu) {
    // arrange runs before the click and duringProbe between the click and the end of the delay.
    // Either may be left empty, and since calling an empty std::function throws, both are tested
    // before use.
    struct Case {
        const char* what;
        std::function<void(Menu&)> arrange;
        std::function<void(Menu&)> duringProbe;
    };
    const Case cases[] = {
        {"setting off", [](Menu& m) { m.settings.setShowsContextMenu(false); }, {}},
        {"busy", [](Menu& m) { m.busy = true; }, {}},
        {"busy during the wait", {}, [](Menu& m) { m.busy = true; }},
        {"plain click during the wait", {}, [](Menu& m) { m.controller.clicked(Menu::middle()); }},
        {"nothing selected", [](Menu& m) { m.peekAnswer.reset(); }, {}},
        {"excluded application",
         [](Menu& m) {
             // The identifier is in capitals while the peek answers org.example.Editor, so this
             // also shows that the comparison ignores case.
             m.settings.exclude({QStringLiteral("ORG.EXAMPLE.EDITOR"), QStringLiteral("Editeur")});
         },
         {}},
        {"hide from the shortcut path", {}, [](Menu& m) { m.controller.hide(); }},
    };
    for (const Case& c : cases) {
        Menu m;
        if (c.arrange)
            c.arrange(m);
        m.controller.contextMenuRequested(Menu::middle());
        if (c.duringProbe)
            c.duringProbe(m);
        // The full delay is waited out even though nothing should come; an earlier look would also
        // pass for a menu still on its way.
        m.waitProbe();
        EXPECT_FALSE(m.controller.isShown()) << c.what;
    }
}

TEST(QuickMenuController, ASecondContextClickWinsAndCloseAnOpenMenu) {
    Menu m;
    const QPointF first = Menu::middle();
    // 100 to the left and 50 higher, far enough for the card's position to tell which click it
    // belongs to.
    const QPointF second = first + QPointF(-100, 50);
    m.controller.contextMenuRequested(first);
    m.controller.contextMenuRequested(second);
    m.waitProbe();
    ASSERT_TRUE(m.controller.isShown());
    ASSERT_EQ(m.peeked.size(), 2u); // each click asks at once, before a host menu opens
    EXPECT_EQ(m.peeked[1], QuickMenuController::toTopLeft(second));
    const QRectF glass = m.controller.glass();
    // The card opens on either side of the click, 8 away on the left or right at the point on the
    // other side, so both places are accepted.
    EXPECT_TRUE(glass.right() == second.x() - 8 || glass.left() == second.x()) << glass.left();
    // A context click while shown closes it at once; a new one may open later.
    m.busy = true;
    m.controller.contextMenuRequested(first);
    EXPECT_FALSE(m.controller.isShown());
}

TEST(QuickMenuController, ClicksOutsideCloseHeaderDoesNothingCommandsFireLater) {
    Menu m;
    // show() opens the menu directly, without the probe and its delay.
    m.controller.show(Menu::middle());
    ASSERT_TRUE(m.controller.isShown());
    // The heights used here count from the card's top: 20 is the header, 40 the separator, 80 the
    // translate row and 130 the rephrase row.
    m.controller.clicked(m.onCard({100, 20})); // header
    m.controller.clicked(m.onCard({100, 40})); // separator
    EXPECT_TRUE(m.controller.isShown());
    m.controller.hovered(m.onCard({100, 80}));
    EXPECT_EQ(m.controller.model().hovered(), Target::of(QuickCommand::translate()));
    m.controller.hovered(m.onCard({100, 20}));
    EXPECT_EQ(m.controller.model().hovered(), std::nullopt);
    m.controller.clicked(m.onCard({100, 130})); // rephrase
    EXPECT_FALSE(m.controller.isShown());
    // During the probe hide() cancels the menu, but once a row has been clicked the pending
    // command has to survive it.
    m.controller.hide(); // does not stop a chosen command
    EXPECT_TRUE(m.commands.empty());
    QTest::qWait(QuickMenuController::fireDelayMs + 80);
    EXPECT_EQ(m.commands, std::vector<QuickCommand>{QuickCommand::rephrase()});

    m.controller.show(Menu::middle());
    // With y growing upwards, topLeft() is the lower left corner on screen, so this point lies
    // just outside, to the left and below.
    m.controller.clicked(m.controller.glass().topLeft() - QPointF(10, 10));
    EXPECT_FALSE(m.controller.isShown());
}

TEST(QuickMenuController, TheLanguageListGrowsDownFromTheSameTopAndShrinksBack) {
    Menu m;
    m.controller.show(Menu::middle());
    // Kept to compare with the open card, and at the end to prove that closing the list restores
    // exactly the same rectangle.
    const QRectF closed = m.controller.glass();
    m.controller.clicked(m.onCard({100, 110})); // the language list
    EXPECT_TRUE(m.controller.isShown());
    EXPECT_TRUE(m.controller.model().isLanguageListOpen());
    const QRectF open = m.controller.glass();
    EXPECT_EQ(open.height(), 322);
    EXPECT_EQ(open.bottom(), closed.bottom()); // the top edge, in bottom-left space
    EXPECT_EQ(m.controller.panel().height(), 322 + 56);
    // This height is valid only while the list is open, when the nested languages lie under the
    // row at 110. Unlike that row, a language is a command: it is sent after the delay.
    m.controller.clicked(m.onCard({100, 155})); // the second nested language
    QTest::qWait(QuickMenuController::fireDelayMs + 80);
    EXPECT_EQ(m.commands, std::vector<QuickCommand>{QuickCommand::translate(Language::spanish)});

    m.controller.show(Menu::middle());
    EXPECT_FALSE(m.controller.model().isLanguageListOpen()); // every showing starts closed
    // activate() takes the row itself instead of a point. The first call opens the list and the
    // second closes it.
    m.controller.activate(Target::languageList());
    m.controller.activate(Target::languageList());
    EXPECT_EQ(m.controller.glass(), closed);
}

TEST(QuickMenuController, ThePaletteIsReadAtEachShowing) {
    Menu m;
    m.settings.setPanelTheme(PanelTheme::graphite);
    m.controller.show(Menu::middle());
    EXPECT_EQ(m.controller.panel().view().environment().palette, CorvanePalette::graphite());
    m.settings.setPanelTheme(PanelTheme::givre);
    // A theme chosen while the menu is up leaves it as it is; the new palette is taken at the next
    // showing, after hide().
    EXPECT_EQ(m.controller.panel().view().environment().palette, CorvanePalette::graphite());
    m.controller.hide();
    m.settings.setAnimationLevel(AnimationLevel::reduced);
    m.controller.show(Menu::middle());
    EXPECT_EQ(m.controller.panel().view().environment().palette, CorvanePalette::givre());
    EXPECT_TRUE(m.controller.panel().view().environment().reducesMotion);
}

// The menu on screen takes the desktop's new scheme and motion setting at once, as the panel does.
TEST(QuickMenuController, TheShownMenuFollowsTheDesktop) {
    Menu m;
    // With the system theme the palette comes from the desktop's scheme, and this one is followed
    // while the menu is open.
    m.settings.setPanelTheme(PanelTheme::system);
    // In the desktop's appearance settings, 2 means a preference for light and 1 for dark, which
    // map to givre and graphite.
    m.desktop.take(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
    m.controller.show(Menu::middle());
    // A reference, not a copy, so each expectation below reads the environment as it is after the
    // latest change.
    const auto& shown = m.controller.panel().view().environment();
    EXPECT_EQ(shown.palette, CorvanePalette::givre());
    m.desktop.take(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
    EXPECT_EQ(shown.palette, CorvanePalette::graphite());
    m.desktop.take(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
    EXPECT_TRUE(shown.reducesMotion);
}
