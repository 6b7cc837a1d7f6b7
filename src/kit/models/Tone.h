#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The tone asked of a translation.
enum class Tone { natural, formal, casual };

template <> struct RawEnumCases<Tone> {
    static constexpr std::array<RawEnumCase<Tone>, 3> cases{{
        {Tone::natural, u"natural"},
        {Tone::formal, u"formal"},
        {Tone::casual, u"casual"},
    }};
};

QString title(Tone tone);

} // namespace corvane
