/*
 * Lists the two English spellings with their raw strings; the title is the raw string in upper
 * case, so "uk" gives "UK".
 */
#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// Which spelling English text follows.
enum class EnglishVariant { us, uk };

template <> struct RawEnumCases<EnglishVariant> {
    static constexpr std::array<RawEnumCase<EnglishVariant>, 2> cases{{
        {EnglishVariant::us, u"us"},
        {EnglishVariant::uk, u"uk"},
    }};
};

inline QString title(EnglishVariant variant) { return rawValue(variant).toUpper(); }

} // namespace corvane
