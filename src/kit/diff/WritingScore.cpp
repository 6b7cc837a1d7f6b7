/*
 * Turns the number of word changes between two texts into a mark from 0 to 100.
 */
#include "kit/diff/WritingScore.h"

#include "kit/diff/WordDiff.h"

#include <algorithm>
#include <cmath>

namespace corvane::WritingScore {

int score(QStringView original, QStringView corrected) {
    const int changes = WordDiff::changeCount(original, corrected);
    if (changes <= 0)
        return 100;
    const int words = WordDiff::compare(original, corrected)->oldWordCount();
    // Two changes in 26 words cost 36 * 0.5 = 18, so the mark is 82.
    const double penalty = (changes * 18.0) * (13.0 / std::max(words, 13));
    return std::max(0, 100 - int(std::round(penalty)));
}

} // namespace corvane::WritingScore
