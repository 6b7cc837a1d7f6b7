#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The seven steps of the first-run flow, in order; the enumerator values 0 to 6 are their stored form
// and the raw value is the step's name.
enum class OnboardingStep { welcome = 0, access, languages, shortcut, rhythm, sharing, download };

template <> struct RawEnumCases<OnboardingStep> {
    static constexpr std::array<RawEnumCase<OnboardingStep>, 7> cases{{
        {OnboardingStep::welcome, u"welcome"},
        {OnboardingStep::access, u"access"},
        {OnboardingStep::languages, u"languages"},
        {OnboardingStep::shortcut, u"shortcut"},
        {OnboardingStep::rhythm, u"rhythm"},
        {OnboardingStep::sharing, u"sharing"},
        {OnboardingStep::download, u"download"},
    }};
};

} // namespace corvane
