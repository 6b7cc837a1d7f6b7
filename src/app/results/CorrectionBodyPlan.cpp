/*
 * Decides what the body shows for a given stage of a correction. A finished correction without
 * changes yields a plan with just the clean text; any other input gets a sentence drawn from diff
 * segments, then cards, placeholders or nothing for the explanations.
 */
#include "results/CorrectionBodyPlan.h"

#include "kit/diff/CorrectionDiff.h"
#include "kit/text/TextRules.h"
#include "results/DiffRendering.h"
#include "results/ResultWording.h"

#include <algorithm>

namespace corvane {

QList<DiffSegment> CorrectionBodyPlan::segmentsFor(const CorrectionBodyInput& input) {
    const QString trimmed = text::trimmed(input.original);
    if (!input.correction)
        return {DiffSegment{DiffSegment::Kind::equal, trimmed}};
    // The stored diff is used only once the result is ready. A draft, or a ready result with an
    // empty diff, is compared with the trimmed original instead.
    if (input.stage == ResultStage::ready && !input.correction->diff.isEmpty())
        return input.correction->diff;
    return CorrectionDiff::progress(trimmed, input.correction->corrected);
}

CorrectionBodyPlan CorrectionBodyPlan::make(const CorrectionBodyInput& input) {
    CorrectionBodyPlan plan;
    const bool isReady = input.stage == ResultStage::ready;
    // Readiness is required, since a draft may have no changes yet and still gain some.
    if (isReady && input.correction && !input.correction->hasChanges()) {
        plan.cleanText = text::trimmed(input.correction->corrected);
        return plan;
    }
    plan.outcome = input.outcome;
    plan.challengeQuestionCount = input.challengeQuestionCount;
    plan.title = input.title;
    if (isReady && input.correction)
        plan.count = ResultWording::corrections(input.correction->correctionCount());
    plan.segments = segmentsFor(input);
    plan.sentence = DiffRendering::attributed(plan.segments);
    plan.spokenSentence = DiffRendering::spoken(plan.segments);

    if (isReady && input.correction && !input.correction->explanations.isEmpty()) {
        plan.explanations = Explanations::cards;
        return plan;
    }
    // Once ready, placeholders depend on enrichment still running; before that, on whether
    // explanations are expected.
    const bool waits = isReady ? input.isEnriching : input.expectsExplanations;
    if (waits) {
        plan.explanations = Explanations::placeholders;
        // One placeholder per correction, within 1 to 3: five corrections give 3, zero gives 1.
        // Until the count is final, 2 stand in.
        plan.placeholderCount =
            isReady && input.correction ? std::clamp(input.correction->correctionCount(), 1, 3) : 2;
    }
    return plan;
}

} // namespace corvane
