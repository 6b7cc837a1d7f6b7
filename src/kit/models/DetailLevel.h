#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// How much an explanation of a mistake says.
enum class DetailLevel { short_, balanced, detailed };

template <> struct RawEnumCases<DetailLevel> {
    static constexpr std::array<RawEnumCase<DetailLevel>, 3> cases{{
        {DetailLevel::short_, u"short"},
        {DetailLevel::balanced, u"balanced"},
        {DetailLevel::detailed, u"detailed"},
    }};
};

QString title(DetailLevel level);

} // namespace corvane
