#pragma once

#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"
#include "results/ResultParts.h"

#include <functional>

namespace corvane {

// "Ton" and a segmented track of the tones; onSelect reruns the translation with the chosen tone.
QWidget* toneRow(Tone selection, std::function<void(Tone)> onSelect);

// The rephrasing styles as capsule chips in a wrapping row, the selected one filled.
QWidget* styleChips(RephraseStyle selection, std::function<void(RephraseStyle)> onSelect);

} // namespace corvane
