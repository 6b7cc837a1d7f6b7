/*
 * Computes XP from the type of a finished result, or from a review answer.
 */
#include "kit/learning/XPRules.h"

#include <algorithm>

namespace corvane::XPRules {

qint64 xp(const AssistResult& result, bool challengeSucceeded) {
    qint64 points = 0;
    // Six changes count as four: 5 + 5 * 4 = 25, doubled to 50.
    if (const auto* correction = std::get_if<CorrectionResult>(&result.value))
        points = 5 + 5 * std::min<qint64>(correction->correctionCount(), 4);
    else if (std::holds_alternative<TranslationResult>(result.value))
        points = 5;
    else
        points = 10;
    return challengeSucceeded ? points * 2 : points;
}

qint64 review(bool isCorrect) { return isCorrect ? 5 : 0; }

} // namespace corvane::XPRules
