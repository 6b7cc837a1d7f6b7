#pragma once

#include "kit/models/RawEnum.h"
#include "kit/models/WritingMode.h"
#include "shortcuts/KeyCombination.h"

namespace corvane {

// The four global shortcuts. The raw value is the name under which the recorded combination is
// stored and must not change.
enum class ShortcutName { correct, translate, rephrase, dailyReview };

template <> struct RawEnumCases<ShortcutName> {
    static constexpr std::array<RawEnumCase<ShortcutName>, 4> cases{{
        {ShortcutName::correct, u"correct"},
        {ShortcutName::translate, u"translate"},
        {ShortcutName::rephrase, u"rephrase"},
        {ShortcutName::dailyReview, u"dailyReview"},
    }};
};

// Alt+Space, Alt+Shift+Space, Alt+R, Alt+Shift+R.
KeyCombination defaultCombination(ShortcutName name);

// The writing mode a release starts; none for the daily review.
std::optional<WritingMode> writingMode(ShortcutName name);

} // namespace corvane
