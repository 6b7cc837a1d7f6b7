#include "kit/diff/WritingScore.h"

#include "kit/diff/WordDiff.h"

#include <algorithm>
#include <cmath>

namespace corvane::WritingScore {

int score(QStringView original, QStringView corrected) {
    const auto comparison = WordDiff::compare(original, corrected);
    const int changes = comparison->changeCount();
    if (changes <= 0)
        return 100;
    const int words = comparison->oldWordCount;
    const double penalty = (changes * 18.0) * (13.0 / std::max(words, 13));
    return std::max(0, 100 - int(std::round(penalty)));
}

} // namespace corvane::WritingScore
