#pragma once

#include "kit/models/RawEnum.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane::orb {

// The nine work states the orb stands for; each is drawn with its own mode.
enum class OrbState {
    working,
    searching,
    solving,
    listening,
    connecting,
    weaving,
    composing,
    breathing,
    shaping
};

// The figure a state draws. `cube` is the dotted sphere whose layers turn like a puzzle cube.
enum class OrbMode { orbits, globe, cube, wave, web, braid, ribbon, ring, morph };

// The two nominal sizes: the side, in points, of the canvas the generators draw on.
enum class OrbSize { px64 = 64, px20 = 20 };
inline constexpr std::array<OrbSize, 2> allOrbSizes{OrbSize::px64, OrbSize::px20};
using corvane::rawValue; // the states' and modes' names
inline constexpr int rawValue(OrbSize size) {
    return int(size);
}
std::optional<OrbSize> orbSizeFromRawValue(int raw);

// How greys are painted: light paints each grey as it is, dark inverts it, automatic follows the
// surrounding colour scheme.
enum class OrbTheme { automatic, dark, light };

OrbMode modeOf(OrbState state);
// The accessibility label ("Working…"; breathing reads "Thinking…").
QString label(OrbState state);

} // namespace corvane::orb

namespace corvane {

template <> struct RawEnumCases<orb::OrbState> {
    static constexpr std::array<RawEnumCase<orb::OrbState>, 9> cases{{
        {orb::OrbState::working, u"working"},
        {orb::OrbState::searching, u"searching"},
        {orb::OrbState::solving, u"solving"},
        {orb::OrbState::listening, u"listening"},
        {orb::OrbState::connecting, u"connecting"},
        {orb::OrbState::weaving, u"weaving"},
        {orb::OrbState::composing, u"composing"},
        {orb::OrbState::breathing, u"breathing"},
        {orb::OrbState::shaping, u"shaping"},
    }};
};

template <> struct RawEnumCases<orb::OrbMode> {
    static constexpr std::array<RawEnumCase<orb::OrbMode>, 9> cases{{
        {orb::OrbMode::orbits, u"orbits"},
        {orb::OrbMode::globe, u"globe"},
        {orb::OrbMode::cube, u"cube"},
        {orb::OrbMode::wave, u"wave"},
        {orb::OrbMode::web, u"web"},
        {orb::OrbMode::braid, u"braid"},
        {orb::OrbMode::ribbon, u"ribbon"},
        {orb::OrbMode::ring, u"ring"},
        {orb::OrbMode::morph, u"morph"},
    }};
};

} // namespace corvane
