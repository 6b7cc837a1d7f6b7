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

// Ctrl+Alt+Space, Ctrl+Alt+Shift+Space, Ctrl+Alt+R, Ctrl+Alt+Shift+J: free on GNOME, Plasma, Xfce,
// Cinnamon, MATE and openbox as they ship, translation being correction plus Shift.
KeyCombination defaultCombination(ShortcutName name);
// The defaults of earlier versions, Alt+Space, Alt+Shift+Space, Alt+R, Alt+Shift+R. Alt+Space is the
// window menu or launcher of those desktops, so a stored one that cannot be grabbed moves to today's
// default.
KeyCombination formerDefaultCombination(ShortcutName name);

// The writing mode a release starts; none for the daily review.
std::optional<WritingMode> writingMode(ShortcutName name);

} // namespace corvane
