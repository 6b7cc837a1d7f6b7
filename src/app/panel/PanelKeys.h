#pragma once

#include <Qt>
#include <optional>

namespace corvane {

// The panel's keyboard map, decided without a window: what a key press on the focused panel does.
// Letters are matched by the character their key types in the current layout (Qt's key), the digits 1-3
// by physical key so that they work on layouts where the top row types symbols. Modifiers: Ctrl stands
// for Command, Alt for Option, Meta (Super) for Control; Caps Lock, Num Lock and the keypad flag do not
// count.
namespace PanelKeys {

// X key codes of the digit keys 1-3: top row 10-12, keypad 87-89.
std::optional<int> challengeOption(quint32 nativeKeyCode);

struct Press {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    quint32 nativeKeyCode = 0;
};

// What the session looks like at the moment of the press.
struct Context {
    bool isFailed = false;
    bool hasReview = false;
    bool isDetailOpen = false;
    bool isChallengePlaying = false;
    // The panel's focused text view has at least one character selected: it copies on its own.
    bool textViewHasSelection = false;
};

enum class Action {
    none, // not handled: the event goes on to the panel's widgets
    dismiss,
    acceptAllChanges,
    accept,
    moveChange,
    moveDetail,
    nextMode,
    copy,
    toggleDetail,
    toggleListening,
    pickChallengeOption,
};

struct Command {
    Action action = Action::none;
    int argument = 0; // the step of a move, the option of a pick
    bool isHandled() const { return action != Action::none; }
    bool operator==(const Command&) const = default;
};

Command decide(const Press& press, const Context& context);

} // namespace PanelKeys
} // namespace corvane
