/*
 * Checks the menu's geometry and its shortcut text as pure functions, with no window on screen.
 * The rows for a language go into a layout that stacks them under a header, and the size, slot
 * frames and hit targets are read back from it. The placement tests then take a card of such a
 * size and find where it goes beside the pointer and how it grows. Placement counts y upwards from
 * the bottom of the screen, whereas the layout counts it downwards from the card's top, so a
 * rectangle must be flipped when it passes between screen spaces.
 */
#include "quickmenu/QuickMenuLayout.h"

#include "quickmenu/QuickMenuPlacement.h"
#include "quickmenu/ShortcutLabel.h"

#include <gtest/gtest.h>

using namespace corvane;
using Target = QuickMenuLayout::Target;

namespace {
QuickMenuLayout usual(bool open) {
    return QuickMenuLayout(QuickMenu::rows(Language::english), open);
}
} // namespace

TEST(QuickMenuLayout, SevenRowsClosedAndOpen) {
    const auto closed = usual(false);
    // Width is 5 + 246 + 5. Height is 5 of padding, a 30 header, an 11 separator, four 26 rows,
    // another separator, two more rows and 5 of padding: 218.
    EXPECT_EQ(closed.size(), QSizeF(256, 218));
    std::vector<qreal> ys;
    std::vector<qreal> heights;
    for (const auto& slot : closed.slotList()) {
        ys.push_back(slot.frame.top());
        heights.push_back(slot.frame.height());
        EXPECT_EQ(slot.frame.left(), 5);
        EXPECT_EQ(slot.frame.width(), 246);
    }
    EXPECT_EQ(ys, (std::vector<qreal>{5, 35, 46, 72, 98, 124, 150, 161, 187}));
    EXPECT_EQ(heights, (std::vector<qreal>{30, 11, 26, 26, 26, 26, 11, 26, 26}));

    const auto open = usual(true);
    // The unfolded list adds four 26-high rows: 218 + 104 = 322.
    EXPECT_EQ(open.size(), QSizeF(256, 322));
    // Nine closed slots plus four nested ones. This has to stop the test on failure, because the
    // loop below indexes the list directly.
    ASSERT_EQ(open.slotList().size(), 13u);
    const Language nested[] = {Language::french, Language::spanish, Language::german, Language::italian};
    // The nested rows sit right after the language-list row, which is slot 4 with its top at 98,
    // so they start at 98 + 26 = 124. English is not among them, as it already has its own
    // translate row.
    for (int i = 0; i < 4; ++i) {
        const auto& slot = open.slotList()[5 + i];
        EXPECT_EQ(slot.element, QuickMenuLayout::Element(
                                    QuickMenuLayout::Command{QuickCommand::translate(nested[i]), true}));
        EXPECT_EQ(slot.frame, QRectF(5, 124 + 26 * i, 246, 26));
        EXPECT_EQ(slot.id, 5 + i);
    }
    EXPECT_EQ(open.slotList()[4].element, QuickMenuLayout::Element(QuickMenuLayout::LanguageList{true}));
    EXPECT_EQ(open.slotList().back().frame.top(), 187 + 104);
    // 5 + 30 + 11 + 5 = 51: without rows the second separator goes too.
    EXPECT_EQ(QuickMenuLayout({}, false).size(), QSizeF(256, 51)); // header and separator only
}

TEST(QuickMenuLayout, HitTestingAtSlotEdges) {
    const auto layout = usual(false);
    // An empty target means that a press there does nothing.
    struct Case {
        QPointF point;
        std::optional<Target> target;
    };
    const Case cases[] = {
        {{100, 20}, std::nullopt},                        // header
        {{100, 40}, std::nullopt},                        // separator
        {{100, 46}, Target::of(QuickCommand::correct())}, // top edge belongs to the row
        {{100, 71.9}, Target::of(QuickCommand::correct())},
        {{100, 72}, Target::of(QuickCommand::translate())}, // shared edge: the lower row
        {{100, 98}, Target::languageList()},
        {{100, 124}, Target::of(QuickCommand::rephrase())},
        {{100, 155}, std::nullopt}, // second separator
        {{100, 212.9}, Target::of(QuickCommand::addToReviews())},
        {{100, 213}, std::nullopt},                     // bottom padding
        {{5, 50}, Target::of(QuickCommand::correct())}, // left edge inside
        {{4.9, 50}, std::nullopt},                      // left padding
        {{251, 50}, std::nullopt},                      // right edge outside
        {{-10, 50}, std::nullopt},
        {{100, 400}, std::nullopt},
    };
    // Slots own their top and left edges but not their bottom and right ones, so a point on a
    // shared edge has exactly one owner. QRectF::contains also accepts the right and bottom edges,
    // so on its own it would fail the case at x = 251.
    for (const Case& c : cases)
        EXPECT_EQ(layout.target(c.point), c.target) << c.point.x() << "," << c.point.y();
    // Nested rows give the command with its language.
    EXPECT_EQ(usual(true).target({100, 130}), Target::of(QuickCommand::translate(Language::french)));
}

// The card goes left of the pointer, 8 away and with its top level with it, when both sides have
// enough room. Otherwise its left edge is at the pointer and its bottom 8 above it. The result is
// then kept 8 inside the visible area: at pointer y 800 the bottom would be 808, and is lowered to
// 875 - 8 - 218 = 649.
TEST(QuickMenuPlacement, LeftOfThePointerOrAboveRightThenClamped) {
    const QRectF visible(0, 0, 1440, 875); // bottom-left space
    const QSizeF card(256, 218);
    struct Case {
        const char* what;
        QPointF pointer;
        QRectF expected;
    };
    const Case cases[] = {
        {"300 pt of room on the right", {1140, 500}, {1140 - 8 - 256, 500 - 218, 256, 218}},
        {"exactly 280 pt", {1160, 500}, {1160 - 8 - 256, 282, 256, 218}},
        {"279 pt: above right", {1161, 500}, {1161, 508, 256, 218}},
        {"near the left edge", {200, 500}, {200, 508, 256, 218}},
        {"exactly w + 16 to the left", {280, 500}, {280 - 8 - 256, 282, 256, 218}},
        {"near the top: pushed below the inset top", {200, 800}, {200, 875 - 8 - 218, 256, 218}},
        {"near the bottom: left card pushed up", {700, 100}, {700 - 8 - 256, 8, 256, 218}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickMenuPlacement::glassFrame(card, c.pointer, visible), c.expected) << c.what;

    // A card taller than the area sits on its minimum edge.
    EXPECT_EQ(QuickMenuPlacement::glassFrame({256, 400}, {700, 200}, QRectF(0, 0, 1000, 300)),
              QRectF(700 - 8 - 256, 8, 256, 400));
    // A screen that does not start at the origin.
    EXPECT_EQ(QuickMenuPlacement::glassFrame(card, {1500, 300}, QRectF(1440, 0, 1000, 800)),
              QRectF(1500, 308, 256, 218));
}

// With y pointing up, keeping the top edge still means moving the origin: 518 - 322 = 196.
TEST(QuickMenuPlacement, ResizingKeepsTheTopEdgeUnlessTheBottomIsCrossed) {
    const QRectF bounds(8, 8, 1424, 859);
    const QRectF glass(400, 300, 256, 218); // top edge at 518
    const QRectF open = QuickMenuPlacement::resized(glass, {256, 322}, bounds);
    EXPECT_EQ(open, QRectF(400, 196, 256, 322));
    EXPECT_EQ(QuickMenuPlacement::resized(open, {256, 218}, bounds), glass);
    const QRectF low(400, 20, 256, 218);
    // The top edge at 238 would put the bottom at 238 - 322 = -84, so the card stops at 8 and
    // grows upwards instead. The next check shows that the height is never cut to fit the bounds.
    EXPECT_EQ(QuickMenuPlacement::resized(low, {256, 322}, bounds), QRectF(400, 8, 256, 322));
    EXPECT_EQ(QuickMenuPlacement::resized(low, {256, 1000}, bounds), QRectF(400, 8, 256, 1000));
}

TEST(QuickMenuPlacement, ScreenSpaceFlipsAroundThePrimaryHeight) {
    EXPECT_EQ(QuickMenuPlacement::toBottomLeft(QPointF(10, 100), 900), QPointF(10, 800));
    const QRectF r(10, 100, 50, 20);
    // A rectangle's origin changes from its top to its bottom edge, so its height is subtracted as
    // well: 900 - 100 - 20 = 780.
    EXPECT_EQ(QuickMenuPlacement::toBottomLeft(r, 900), QRectF(10, 780, 50, 20));
    EXPECT_EQ(QuickMenuPlacement::toTopLeft(QuickMenuPlacement::toBottomLeft(r, 900), 900), r);
}

// Modifiers get one spelling whatever the source (Control becomes Ctrl, Shift becomes Maj, Meta
// becomes Super), and the three forms of a space key become the word Space. A letter is raised
// only after a modifier, so a lone r stays as it is, and an unknown name such as Hyper passes
// through.
TEST(ShortcutLabel, PrettyLabels) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"Ctrl+Alt+Space", "Ctrl+Alt+Space"},
        {"Alt+space", "Alt+Space"},
        {QStringLiteral("Alt+\u2423"), "Alt+Space"},
        {QStringLiteral("Alt+\u23B5"), "Alt+Space"},
        {"Alt+ ", "Alt+Space"},
        {"Ctrl+Alt+Maj+r", "Ctrl+Alt+Maj+R"},
        {"Ctrl+F12", "Ctrl+F12"},
        {"Alt+RETURN", "Alt+Return"},
        {"Alt+PAGE DOWN", "Alt+Page Down"},
        {QStringLiteral("Alt+\u00C9"), QStringLiteral("Alt+\u00C9")},
        {QStringLiteral("Ctrl+Alt+\u21B5"), QStringLiteral("Ctrl+Alt+\u21B5")},
        // As desktops spell the keys they chose.
        {"CTRL+ALT+space", "Ctrl+Alt+Space"},
        {"<Control><Alt>r", "Ctrl+Alt+R"},
        {"Shift+Meta+k", "Maj+Super+K"},
        {"Fn+F1", "Fn+F1"},
        {"r", "r"},
        {"Alt", "Alt"},
        {"", ""},
        {"Space", "Space"},
        {"Hyper+R", "Hyper+R"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutLabel::pretty(c.in), c.out) << c.in.toStdString();
}
