#pragma once

#include "kit/learning/CompletionRecord.h"
#include "kit/learning/ReviewLog.h"
#include "kit/learning/StreakCalculator.h"

namespace corvane {

// The ten counters the badges are measured by, folded from the whole learning record.
struct LearningTotals {
    qint64 corrections = 0;
    qint64 translations = 0;
    qint64 rephrases = 0;
    qint64 flawless = 0; // corrections without a mistake
    qint64 reviewsCorrect = 0;
    qint64 longestStreak = 0;
    qint64 currentStreak = 0;
    qint64 level = 1;
    qint64 languages = 0; // distinct languages used, translation targets included
    qint64 challengeWins = 0;

    static LearningTotals zero() { return {}; }
    static LearningTotals compute(const QList<CompletionRecord>& completions, const QList<ReviewLog>& reviewLogs,
                                  const StreakStatus& streak);

    bool operator==(const LearningTotals&) const = default;
};

// The counters of LearningTotals summed one record at a time, so that one more use can be counted without
// going over the whole history again.
class LearningTally {
public:
    void add(const CompletionRecord& completion);
    void add(const ReviewLog& log);
    LearningTotals totals(const StreakStatus& streak) const;

private:
    LearningTotals m_counts;
    unsigned m_languages = 0; // one bit per language
    qint64 m_xp = 0;
};

// Lifetime experience points: every use and every review answer.
qint64 lifetimeXP(const QList<CompletionRecord>& completions, const QList<ReviewLog>& reviewLogs);

} // namespace corvane
