/*
 * Checks the two functions that turn a key press into a panel command. challengeOption maps a
 * physical key code to the index of an answer, or to nullopt; decide takes a press and the panel's
 * context and returns an action with an argument. The table holds one press per row, so a new rule
 * is tested by adding a row.
 */
#include "panel/PanelKeys.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::PanelKeys;

namespace {
constexpr auto none = Qt::NoModifier;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto shift = Qt::ShiftModifier;
} // namespace

// Codes count up from the key of 1, so 10, 11 and 12 give 0, 1 and 2, and the keypad's 87 and 89
// give 0 and 2. The codes 13 and 90 lie just past each range and must give no option.
TEST(PanelKeys, DigitsByPhysicalKeyTopRowAndKeypad) {
    EXPECT_EQ(challengeOption(10), 0);
    EXPECT_EQ(challengeOption(11), 1);
    EXPECT_EQ(challengeOption(12), 2);
    EXPECT_EQ(challengeOption(87), 0);
    EXPECT_EQ(challengeOption(89), 2);
    EXPECT_EQ(challengeOption(13), std::nullopt) << "4";
    EXPECT_EQ(challengeOption(90), std::nullopt) << "keypad 0";
}

TEST(PanelKeys, KeyMapTable) {
    // An expected value of {} is a default Command, the answer for a press that the panel does not
    // act on.
    struct Row {
        const char* name;
        Press press;
        Context context;
        Command expected;
    };
    const Context plain;
    const Context review{.hasReview = true};
    // Both flags are set on purpose: the right arrow then has two things it could move, and the
    // row expects the open rule pane to win over the changes.
    const Context detail{.hasReview = true, .isDetailOpen = true};
    const Context failed{.isFailed = true};
    const Context playing{.isChallengePlaying = true};
    const Context textSelected{.textViewHasSelection = true};
    using A = Action;
    // The keypad modifier does not count as a modifier, so keypad Enter acts as Return. Shift
    // stops Return but not a digit, which some layouts type only with Shift; Alt stops both digits
    // and arrows.
    const Row rows[] = {
        {"Escape", {Qt::Key_Escape, none}, plain, {A::dismiss}},
        {"Escape with modifiers", {Qt::Key_Escape, ctrl | alt | shift}, plain, {A::dismiss}},
        {"Ctrl+Return without review", {Qt::Key_Return, ctrl}, plain, {}},
        {"Ctrl+Return with review", {Qt::Key_Return, ctrl}, review, {A::acceptAllChanges}},
        {"Ctrl+keypad Enter with review",
         {Qt::Key_Enter, ctrl | Qt::KeypadModifier},
         review,
         {A::acceptAllChanges}},
        {"Return", {Qt::Key_Return, none}, plain, {A::accept}},
        {"keypad Enter", {Qt::Key_Enter, Qt::KeypadModifier}, plain, {A::accept}},
        {"Return on a failure is swallowed", {Qt::Key_Return, none}, failed, {A::accept}},
        {"Shift+Return", {Qt::Key_Return, shift}, plain, {}},
        {"right arrow, nothing to move", {Qt::Key_Right, none}, plain, {}},
        {"left arrow in a review", {Qt::Key_Left, none}, review, {A::moveChange, -1}},
        {"right arrow, rule pane open", {Qt::Key_Right, none}, detail, {A::moveDetail, 1}},
        {"Alt+arrow", {Qt::Key_Right, alt}, review, {}},
        {"Tab", {Qt::Key_Tab, none}, plain, {A::nextMode}},
        {"Tab on a failure", {Qt::Key_Tab, none}, failed, {}},
        {"Ctrl+C", {Qt::Key_C, ctrl}, plain, {A::copy}},
        {"Ctrl+C with a selection in a text view", {Qt::Key_C, ctrl}, textSelected, {}},
        {"Ctrl+Shift+C", {Qt::Key_C, ctrl | shift}, plain, {}},
        {"E", {Qt::Key_E, none}, plain, {A::toggleDetail}},
        {"L", {Qt::Key_L, none}, plain, {A::toggleListening}},
        {"Ctrl+L", {Qt::Key_L, ctrl}, plain, {}},
        // AZERTY: the top-row key of 1 types "&"; it is the physical key that counts.
        {"1 on AZERTY", {Qt::Key_Ampersand, none, 10}, playing, {A::pickChallengeOption, 0}},
        {"Shift+1", {Qt::Key_1, shift, 10}, playing, {A::pickChallengeOption, 0}},
        {"keypad 3", {Qt::Key_3, Qt::KeypadModifier, 89}, playing, {A::pickChallengeOption, 2}},
        {"Alt+1", {Qt::Key_1, alt, 10}, playing, {}},
        {"1 without a playing challenge", {Qt::Key_1, none, 10}, plain, {}},
        {"another key", {Qt::Key_X, none, 53}, plain, {}},
    };
    for (const Row& row : rows) {
        const Command got = decide(row.press, row.context);
        EXPECT_EQ(got.action, row.expected.action) << row.name;
        // The argument is compared apart from the action because it carries the direction or the
        // option: a left arrow that gave moveChange with 1 would pass the first check and fail
        // here.
        EXPECT_EQ(got.argument, row.expected.argument) << row.name;
    }
}
