#pragma once

#include "kit/diff/DiffSegment.h"
#include "kit/models/Explanation.h"
#include "kit/models/Language.h"

#include <QList>

namespace corvane {

// One correction. The diff and the score of the original are computed when the value is built.
struct CorrectionResult {
    QString original;  // exactly as captured, outer whitespace included
    QString corrected;
    Language language = Language::english;
    QList<Explanation> explanations;
    QList<DiffSegment> diff;
    int scoreBefore = 100;

    CorrectionResult() = default;
    CorrectionResult(QString original, QString corrected, Language language, QList<Explanation> explanations = {});

    // Shown while a correction streams: computes nothing (empty diff, score 100).
    static CorrectionResult draft(QString original, QString corrected, Language language);

    // The same texts with these explanations; diff and score computed again.
    CorrectionResult with(QList<Explanation> explanations) const;

    // The explanations when there are any, else the word-level changes.
    int correctionCount() const;
    // The texts differ once trimmed.
    bool hasChanges() const;

    bool operator==(const CorrectionResult&) const = default;
};

} // namespace corvane
