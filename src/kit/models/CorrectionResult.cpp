/*
 * Builds corrections along two paths: the full constructor derives diff and score from the texts,
 * while drafts skip that work.
 */
#include "kit/models/CorrectionResult.h"

#include "kit/diff/CorrectionDiff.h"
#include "kit/diff/WordDiff.h"
#include "kit/diff/WritingScore.h"
#include "kit/text/TextRules.h"

namespace corvane {

CorrectionResult::CorrectionResult(QString original_, QString corrected_, Language language_,
                                   QList<Explanation> explanations_)
    : original(std::move(original_)), corrected(std::move(corrected_)), language(language_),
      explanations(std::move(explanations_)) {
    // Reads the members, since the parameters have already been moved from.
    diff = CorrectionDiff::segments(original, corrected, explanations);
    scoreBefore = WritingScore::score(original, corrected);
}

CorrectionResult CorrectionResult::draft(QString original, QString corrected, Language language) {
    CorrectionResult result;
    result.original = std::move(original);
    result.corrected = std::move(corrected);
    result.language = language;
    return result;
}

// Goes through the constructor because the diff depends on the explanations.
CorrectionResult CorrectionResult::with(QList<Explanation> newExplanations) const {
    return CorrectionResult(original, corrected, language, std::move(newExplanations));
}

// Explanations take precedence even when their number differs from that of the changed words.
int CorrectionResult::correctionCount() const {
    if (!explanations.isEmpty())
        return int(explanations.size());
    return WordDiff::changeCount(original, corrected);
}

// Outer whitespace alone is no change, though both texts keep theirs.
bool CorrectionResult::hasChanges() const {
    return text::trimmed(original) != text::trimmed(corrected);
}

} // namespace corvane
