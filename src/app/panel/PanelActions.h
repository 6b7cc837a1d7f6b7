#pragma once

#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"
#include "kit/models/WritingMode.h"

#include <functional>

namespace corvane {

// Every intent a view of the panel can report, as callbacks. The views never call the session: the panel
// controller fills this record once; a default record ignores every action (still renders use it).
// A plain value: copies call the same callbacks. Called on the GUI thread.
struct PanelActions {
    std::function<void()> accept = [] {};
    std::function<void()> copy = [] {};
    std::function<void()> dismiss = [] {};
    std::function<void()> retry = [] {};
    std::function<void(WritingMode)> switchMode = [](WritingMode) {};
    std::function<void(Tone)> pickTone = [](Tone) {};
    std::function<void(RephraseStyle)> pickStyle = [](RephraseStyle) {};
    std::function<void()> swapLanguages = [] {};
    std::function<void()> toggleDetail = [] {};
    std::function<void(int)> moveDetail = [](int) {};
    std::function<void(int)> reviseRule = [](int) {};
    std::function<void(int)> reviseNote = [](int) {};
    std::function<void()> reviewNow = [] {};
    std::function<void(int)> pickChallengeOption = [](int) {};
    std::function<void()> revealChallenge = [] {};
    std::function<void()> acceptChange = [] {};
    std::function<void()> ignoreChange = [] {};
    std::function<void(int)> moveChange = [](int) {};
    std::function<void(int)> selectChange = [](int) {};
    std::function<void()> acceptAllChanges = [] {};
    std::function<void()> toggleListening = [] {};
    std::function<void()> toggleListeningRate = [] {};
    std::function<void()> openAccessibilitySettings = [] {};
    std::function<void()> openModelSettings = [] {};
};

} // namespace corvane
