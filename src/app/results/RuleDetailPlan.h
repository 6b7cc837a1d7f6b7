#pragma once

#include "kit/learning/RuleStatus.h"
#include "kit/models/Explanation.h"
#include "results/StyledRun.h"

#include <optional>

namespace corvane {

// The rule pane's decisions: position, example lines, past mistakes and the review card.
struct RuleDetailPlan {
    struct ExampleLine {
        bool isRight = true;
        StyledText text;
        bool operator==(const ExampleLine&) const = default;
    };
    struct MistakeLine {
        QString day;
        StyledText change;
        bool operator==(const MistakeLine&) const = default;
    };
    enum class History { loading, unavailable, shown };
    enum class ReviewButton { none, reviewNow, reviseLater };
    struct ReviewCard {
        QString title;
        QString subtitle;
        ReviewButton button = ReviewButton::none;
        bool operator==(const ReviewCard&) const = default;
    };

    QString position; // "Règle 1 sur 3"
    QString category;
    std::optional<RuleStatus> status;
    QString title;
    std::optional<QString> detail;
    QList<ExampleLine> examples; // the examples, then the right form in bold, then the wrong one struck
    QList<MistakeLine> mistakes; // today's first, then the history when it is loaded
    History history = History::loading;
    std::optional<ReviewCard> reviewCard;

    static RuleDetailPlan make(const Explanation& explanation, qsizetype index, qsizetype count,
                               const std::optional<RuleStatus>& status,
                               const std::optional<RuleDetail>& detail, bool isDetailUnavailable);
};

} // namespace corvane
