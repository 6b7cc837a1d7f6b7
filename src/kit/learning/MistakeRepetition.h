#pragma once

#include "kit/learning/MistakeRecord.h"

namespace corvane::MistakeRepetition {

// Days back in which a broken rule counts as repeated.
inline constexpr qint64 windowDays = 30;
// The occurrence from which a repeated rule's card joins the reviews by itself.
inline constexpr qint64 autoReviewOccurrence = 3;

// The stored mistakes of that category and language, plus one for the present time.
inline qint64 occurrence(MistakeCategory category, Language language, const QList<MistakeRecord>& mistakes) {
    qint64 count = 1;
    for (const MistakeRecord& m : mistakes)
        if (m.category == category && m.language == language)
            ++count;
    return count;
}

} // namespace corvane::MistakeRepetition
