/*
 * Folds completions and review logs into the counters of LearningTotals. LearningTally takes one
 * record at a time and keeps raw sums; totals() copies them, then derives the level from the
 * summed points and the language count from a bit set, so it can be called between two adds and
 * adding may go on afterwards.
 */
#include "kit/learning/LearningTotals.h"

#include "kit/learning/LevelCurve.h"

#include <bit>

namespace corvane {

qint64 lifetimeXP(const QList<CompletionRecord>& completions, const QList<ReviewLog>& reviewLogs) {
    qint64 total = 0;
    for (const CompletionRecord& c : completions)
        total += c.xp;
    for (const ReviewLog& log : reviewLogs)
        total += log.xp;
    return total;
}

void LearningTally::add(const CompletionRecord& c) {
    // A language used again sets a bit that is already set: values 0 and 2 give 0b101, which
    // totals() counts as 2. Enum values must stay below the bit width of unsigned.
    const auto bit = [](Language l) { return 1u << unsigned(l); };
    switch (c.mode) {
    case WritingMode::correct:
        ++m_counts.corrections;
        if (c.mistakeCount == 0)
            ++m_counts.flawless;
        break;
    case WritingMode::translate:
        ++m_counts.translations;
        if (c.targetLanguage)
            m_languages |= bit(*c.targetLanguage);
        break;
    case WritingMode::rephrase:
        ++m_counts.rephrases;
        break;
    }
    m_languages |= bit(c.language);
    if (c.challenge)
        ++m_counts.challengeWins;
    m_xp += c.xp;
}

void LearningTally::add(const ReviewLog& log) {
    if (log.isCorrect)
        ++m_counts.reviewsCorrect;
    m_xp += log.xp;
}

LearningTotals LearningTally::totals(const StreakStatus& streak) const {
    LearningTotals totals = m_counts;
    // The streaks come from the caller because the tally keeps no dates.
    totals.longestStreak = streak.longest;
    totals.currentStreak = streak.current;
    totals.level = LevelCurve::progress(m_xp).level;
    totals.languages = std::popcount(m_languages);
    return totals;
}

LearningTotals LearningTotals::compute(const QList<CompletionRecord>& completions,
                                       const QList<ReviewLog>& reviewLogs, const StreakStatus& streak) {
    LearningTally tally;
    for (const CompletionRecord& c : completions)
        tally.add(c);
    for (const ReviewLog& log : reviewLogs)
        tally.add(log);
    return tally.totals(streak);
}

} // namespace corvane
