#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The six Common European Framework levels, lowest first; the enumerators compare in that order.
enum class CEFRLevel { a1, a2, b1, b2, c1, c2 };

template <> struct RawEnumCases<CEFRLevel> {
    static constexpr std::array<RawEnumCase<CEFRLevel>, 6> cases{{
        {CEFRLevel::a1, u"a1"},
        {CEFRLevel::a2, u"a2"},
        {CEFRLevel::b1, u"b1"},
        {CEFRLevel::b2, u"b2"},
        {CEFRLevel::c1, u"c1"},
        {CEFRLevel::c2, u"c2"},
    }};
};

inline QString label(CEFRLevel level) { return rawValue(level).toUpper(); }

// Neighbours do not wrap: nothing above c2, nothing below a1.
inline std::optional<CEFRLevel> nextLevel(CEFRLevel level) {
    if (level == CEFRLevel::c2)
        return std::nullopt;
    return static_cast<CEFRLevel>(static_cast<int>(level) + 1);
}

inline std::optional<CEFRLevel> previousLevel(CEFRLevel level) {
    if (level == CEFRLevel::a1)
        return std::nullopt;
    return static_cast<CEFRLevel>(static_cast<int>(level) - 1);
}

} // namespace corvane
