#pragma once

#include "kit/models/RawEnum.h"

#include <QString>

namespace corvane {

// The three daily rhythms offered at first run; each stands for a daily goal of uses.
enum class DailyRhythm { calm, regular, intensive };

template <> struct RawEnumCases<DailyRhythm> {
    static constexpr std::array<RawEnumCase<DailyRhythm>, 3> cases{{
        {DailyRhythm::calm, u"calm"},
        {DailyRhythm::regular, u"regular"},
        {DailyRhythm::intensive, u"intensive"},
    }};
};

int goal(DailyRhythm rhythm);
QString title(DailyRhythm rhythm);
QString detail(DailyRhythm rhythm);
bool isRecommended(DailyRhythm rhythm);
// The rhythm whose goal is exactly `dailyGoal`, none for any other goal.
std::optional<DailyRhythm> rhythmForGoal(int dailyGoal);

} // namespace corvane
