#pragma once

#include "kit/learning/Calendar.h"
#include "kit/models/RawEnum.h"

namespace corvane {

// The period chosen in the progress window; week and month are rolling windows ending now.
enum class ProgressPeriod { week, month, all };

template <> struct RawEnumCases<ProgressPeriod> {
    static constexpr std::array<RawEnumCase<ProgressPeriod>, 3> cases{{
        {ProgressPeriod::week, u"week"},
        {ProgressPeriod::month, u"month"},
        {ProgressPeriod::all, u"all"},
    }};
};

QString title(ProgressPeriod period);

// The current window is (start, now], the previous one (previousStart, start].
struct PeriodBounds {
    QDateTime start;
    QDateTime previousStart;
};

// None for `all`, or when the calendar cannot form a date.
std::optional<PeriodBounds> bounds(ProgressPeriod period, const QDateTime& now, const Calendar& calendar);

} // namespace corvane
