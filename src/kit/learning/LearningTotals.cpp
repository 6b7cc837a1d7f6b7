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

LearningTotals LearningTotals::compute(const QList<CompletionRecord>& completions,
                                       const QList<ReviewLog>& reviewLogs, const StreakStatus& streak) {
    LearningTotals totals;
    unsigned languages = 0; // one bit per language
    const auto bit = [](Language l) { return 1u << unsigned(l); };
    for (const CompletionRecord& c : completions) {
        switch (c.mode) {
        case WritingMode::correct:
            ++totals.corrections;
            if (c.mistakeCount == 0)
                ++totals.flawless;
            break;
        case WritingMode::translate:
            ++totals.translations;
            if (c.targetLanguage)
                languages |= bit(*c.targetLanguage);
            break;
        case WritingMode::rephrase:
            ++totals.rephrases;
            break;
        }
        languages |= bit(c.language);
        if (c.challenge)
            ++totals.challengeWins;
    }
    for (const ReviewLog& log : reviewLogs)
        if (log.isCorrect)
            ++totals.reviewsCorrect;
    totals.longestStreak = streak.longest;
    totals.currentStreak = streak.current;
    totals.level = LevelCurve::progress(lifetimeXP(completions, reviewLogs)).level;
    totals.languages = std::popcount(languages);
    return totals;
}

} // namespace corvane
