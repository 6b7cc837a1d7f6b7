#pragma once

#include "kit/models/SpokenText.h"
#include "results/StyledRun.h"

namespace corvane {

// The text being read aloud with its words coloured by the spoken position: the words already read in the
// strong text colour, the word being spoken in the accent, the rest dimmed. Built on the spoken text itself,
// so it lies exactly over the revealed text it replaces.
StyledText spokenHighlight(const SpokenText& spoken, qsizetype location);

} // namespace corvane
