/*
 * Turns one key press and a snapshot of the session into at most one command, without keeping
 * state between presses. The tests run from top to bottom and the first match returns, so their
 * order settles which meaning a key gets. A default Command leaves the press to the widgets.
 */
#include "panel/PanelKeys.h"

namespace corvane::PanelKeys {

std::optional<int> challengeOption(quint32 nativeKeyCode) {
    if (nativeKeyCode >= 10 && nativeKeyCode <= 12)
        return int(nativeKeyCode - 10);
    if (nativeKeyCode >= 87 && nativeKeyCode <= 89)
        return int(nativeKeyCode - 87);
    return std::nullopt;
}

Command decide(const Press& press, const Context& context) {
    // Masking first lets the keypad's Enter, which Qt reports with KeypadModifier, still pass as
    // unmodified.
    const Qt::KeyboardModifiers counted =
        press.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool none = counted == Qt::NoModifier;
    const bool commandOnly = counted == Qt::ControlModifier;
    const bool isReturn = press.key == Qt::Key_Return || press.key == Qt::Key_Enter;

    if (press.key == Qt::Key_Escape)
        return {Action::dismiss};
    if (isReturn && commandOnly)
        return context.hasReview ? Command{Action::acceptAllChanges} : Command{};
    if (isReturn && none)
        return {Action::accept};
    if ((press.key == Qt::Key_Left || press.key == Qt::Key_Right) && none) {
        const int step = press.key == Qt::Key_Left ? -1 : 1;
        // An open detail takes the arrows before the review does, so the two never move on one
        // press.
        if (context.isDetailOpen)
            return {Action::moveDetail, step};
        if (context.hasReview)
            return {Action::moveChange, step};
        return {};
    }
    if (press.key == Qt::Key_Tab && none)
        return context.isFailed ? Command{} : Command{Action::nextMode};
    if (press.key == Qt::Key_C && commandOnly)
        return context.textViewHasSelection ? Command{} : Command{Action::copy};
    if (press.key == Qt::Key_E && none)
        return {Action::toggleDetail};
    if (press.key == Qt::Key_L && none)
        return {Action::toggleListening};
    const auto option = challengeOption(press.nativeKeyCode);
    // Shift is tolerated because some layouts need it to type a digit; key code 11 gives option 1
    // either way.
    const bool onlyShift = (counted & ~Qt::KeyboardModifiers(Qt::ShiftModifier)) == Qt::NoModifier;
    if (option && onlyShift && context.isChallengePlaying)
        return {Action::pickChallengeOption, *option};
    return {};
}

} // namespace corvane::PanelKeys
