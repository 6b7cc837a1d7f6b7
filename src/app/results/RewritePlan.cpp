/*
 * Derives what the wide rewrite view shows from the two texts and the stage, without touching
 * widgets. Progress fields are filled until the stage is ready and keep their defaults afterwards.
 */
#include "results/RewritePlan.h"

#include "kit/models/Paragraphs.h"
#include "results/ResultWording.h"

#include <algorithm>

namespace corvane {

RewritePlan RewritePlan::make(const QString& source, const QString& result, ResultStage stage,
                              qreal maxGlassHeight) {
    RewritePlan plan;
    const bool isReady = stage == ResultStage::ready;
    plan.sourceParagraphs = Paragraphs::split(source);
    plan.resultParagraphs = Paragraphs::split(result);
    plan.finished = Paragraphs::finishedCount(result, isReady);
    // Pairing goes by position, so it waits for the final text: equal counts while streaming could
    // be a coincidence.
    plan.pairs = isReady && plan.sourceParagraphs.size() == plan.resultParagraphs.size();
    plan.columnHeight = ResultWording::columnHeight(maxGlassHeight);
    if (!isReady) {
        const qsizetype total = plan.sourceParagraphs.size();
        plan.progressLabel = Paragraphs::progressLabel(plan.finished, total);
        // The divisor is at least 1, so an empty source gives 0 / 1 and no division by zero. More
        // finished paragraphs than source ones, say 4 of 3, stay at 1.0.
        plan.progressRatio = std::min(1.0, double(plan.finished) / double(std::max<qsizetype>(total, 1)));
        // With 3 source paragraphs and 1 result paragraph this gives 2 blocks; with 3 and 3 it
        // still gives 1.
        plan.placeholderBlocks = std::max<qsizetype>(total - plan.resultParagraphs.size(), 1);
        plan.caretOnLast = stage == ResultStage::writing && !plan.resultParagraphs.isEmpty();
    }
    return plan;
}

std::optional<QString> listenLinkText(bool canRead, ResultStage stage, qsizetype resultParagraphs,
                                      bool isPlaying) {
    if (!canRead || stage != ResultStage::ready || resultParagraphs == 0)
        return std::nullopt;
    return isPlaying ? QStringLiteral("Arrêter la lecture") : QStringLiteral("Écouter ce paragraphe");
}

} // namespace corvane
