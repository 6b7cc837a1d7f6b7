#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/MistakeRecord.h"

#include <variant>

namespace corvane {

// One recurring mistake category of the last 30 days.
struct MistakeInsight {
    struct Down {
        qint64 percent = 0;
        bool operator==(const Down&) const = default;
    };
    struct Up {
        qint64 percent = 0;
        bool operator==(const Up&) const = default;
    };
    struct Stable {
        bool operator==(const Stable&) const = default;
    };
    struct New {
        bool operator==(const New&) const = default;
    };
    // Against the 30 days before: fewer, as many or more, a change below 2 %, or no earlier mistake.
    using Trend = std::variant<Down, Up, Stable, New>;

    MistakeCategory category = MistakeCategory::other;
    qint64 count = 0;
    double share = 0; // count / the most frequent category's count
    Trend trend = New{};
    QString example;

    QString id() const { return rawValue(category); }
    QString title() const { return insightTitle(category); }
    bool operator==(const MistakeInsight&) const = default;
};

// "−50 %", "+25 %", "stable", "nouveau".
QString label(const MistakeInsight::Trend& trend);
bool isImprovement(const MistakeInsight::Trend& trend);
bool isRegression(const MistakeInsight::Trend& trend);

namespace MistakeInsights {
inline constexpr qint64 maxInsights = 4;
// The most frequent categories of the last 30 days, at most four, mistakes of every language together.
QList<MistakeInsight> recurring(const QList<MistakeRecord>& mistakes, const QDateTime& now, const Calendar& calendar);
MistakeInsight::Trend trend(qint64 recent, qint64 previous);
} // namespace MistakeInsights

} // namespace corvane
