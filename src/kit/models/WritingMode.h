#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The three operations the assistant performs; next() wraps from rephrase to correct.
enum class WritingMode { correct, translate, rephrase };

template <> struct RawEnumCases<WritingMode> {
    static constexpr std::array<RawEnumCase<WritingMode>, 3> cases{{
        {WritingMode::correct, u"correct"},
        {WritingMode::translate, u"translate"},
        {WritingMode::rephrase, u"rephrase"},
    }};
};

QString title(WritingMode mode);

} // namespace corvane
