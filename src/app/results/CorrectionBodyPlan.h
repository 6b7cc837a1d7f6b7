#pragma once

#include "kit/learning/RuleStatus.h"
#include "kit/models/CorrectionResult.h"
#include "kit/session/ChallengeQuiz.h"
#include "results/ResultStage.h"
#include "results/StyledRun.h"

#include <optional>

namespace corvane {

// What the correction body shows for one state of the session: the clean-text card alone, or the outcome
// of a finished challenge, the sentence card with its diff and count, and the explanations (cards or
// placeholders). Display-free; the widget lays out exactly this.
struct CorrectionBodyInput {
    QString original;
    std::optional<CorrectionResult> correction;
    ResultStage stage = ResultStage::pending;
    bool isEnriching = false;
    bool expectsExplanations = true;
    QList<RuleStatus> statuses;
    std::optional<ChallengeQuiz::Outcome> outcome;
    qsizetype challengeQuestionCount = 0;
    QString title;
};

struct CorrectionBodyPlan {
    enum class Explanations { absent, cards, placeholders };

    std::optional<QString> cleanText; // set: the clean-text card replaces everything else

    std::optional<ChallengeQuiz::Outcome> outcome;
    qsizetype challengeQuestionCount = 0;

    QString title;
    std::optional<QString> count; // "4 corrections", once ready
    QList<DiffSegment> segments;
    StyledText sentence;
    QString spokenSentence;

    Explanations explanations = Explanations::absent;
    qsizetype placeholderCount = 0;

    static CorrectionBodyPlan make(const CorrectionBodyInput& input);

    // The sentence's segments: the trimmed text before any draft, the final diff once ready, else the live
    // diff of the part the draft has reached.
    static QList<DiffSegment> segmentsFor(const CorrectionBodyInput& input);
};

} // namespace corvane
