#pragma once

#include "kit/learning/RuleStatus.h"
#include "kit/session/CorrectionReview.h"

#include <optional>

namespace corvane {

// One change of a per-change review with what the review bodies show beside it: where its explanation stands
// among the correction's explanations, the status of its rule, its family and caption. Rebuilt from the
// session's state at every update; nothing is kept between updates.
struct ReviewedChange {
    CorrectionReview::Item item;
    std::optional<qsizetype> ruleIndex; // position in the correction's explanations
    std::optional<RuleStatus> status;   // the status at ruleIndex, when the list reaches it

    // One change per item, in item order. Items carrying equal explanations take distinct positions while
    // there are enough of them, in text order; the extra ones share the first matching position.
    static QList<ReviewedChange> all(const QList<CorrectionReview::Item>& items,
                                     const CorrectionResult& correction, const QList<RuleStatus>& statuses);

    // "Grammaire", "Orthographe", "Vocabulaire" or "Style"; none before the change has an explanation.
    std::optional<QString> family() const;
    // The rule was met before within the last 30 days.
    bool isRepeated() const { return status && status->isRepeated(); }
    // The category label, or for a repeated change its family and "3e fois ce mois".
    std::optional<QString> subtitle() const;

    bool operator==(const ReviewedChange&) const = default;
};

} // namespace corvane
