/*
 * Translates the orb's states and sizes into what their users need: a size from its raw number,
 * the mode to draw and the label to read out.
 */
#include "orb/OrbState.h"

namespace corvane::orb {

std::optional<OrbSize> orbSizeFromRawValue(int raw) {
    // Matches 64 and 20 only; 0, negative and other numbers give no size.
    for (OrbSize size : allOrbSizes)
        if (int(size) == raw)
            return size;
    return std::nullopt;
}

// Both enums must keep their cases in step: breathing, the eighth state, draws ring, the eighth
// mode.
OrbMode modeOf(OrbState state) {
    // The n-th state draws the n-th mode.
    return allCases<OrbMode>()[caseIndex(state)];
}

QString label(OrbState state) {
    switch (state) {
    case OrbState::working:
        return QStringLiteral("Working…");
    case OrbState::searching:
        return QStringLiteral("Searching…");
    case OrbState::solving:
        return QStringLiteral("Solving…");
    case OrbState::listening:
        return QStringLiteral("Listening…");
    case OrbState::connecting:
        return QStringLiteral("Connecting…");
    case OrbState::weaving:
        return QStringLiteral("Weaving…");
    case OrbState::composing:
        return QStringLiteral("Composing…");
    case OrbState::breathing:
        return QStringLiteral("Thinking…");
    case OrbState::shaping:
        return QStringLiteral("Shaping…");
    }
    return {};
}

} // namespace corvane::orb
