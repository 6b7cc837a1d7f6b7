/*
 * Defines the rephrasing styles with their text form for raw-value lookup and declares their
 * displayed title.
 */
#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The style asked of a rephrasing.
enum class RephraseStyle { professional, concise, warm, direct };

// A new style needs a row here and a larger array size, besides its title.
template <> struct RawEnumCases<RephraseStyle> {
    static constexpr std::array<RawEnumCase<RephraseStyle>, 4> cases{{
        {RephraseStyle::professional, u"professional"},
        {RephraseStyle::concise, u"concise"},
        {RephraseStyle::warm, u"warm"},
        {RephraseStyle::direct, u"direct"},
    }};
};

QString title(RephraseStyle style);

} // namespace corvane
