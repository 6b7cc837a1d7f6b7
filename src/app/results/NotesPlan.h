#pragma once

#include "kit/learning/RuleStatus.h"
#include "kit/models/LearningNote.h"
#include "results/StyledRun.h"

#include <QSet>
#include <optional>

namespace corvane {

// The learning notes under a translation or a rephrasing: the cards, a placeholder while the second pass
// writes them, or nothing.
struct NotesPlan {
    enum class State { absent, waiting, notes };
    struct Card {
        std::optional<RuleStatus> tagStatus; // "Nouveau" beside the tag while the note can be added
        RuleStatus::Review review = RuleStatus::Review::unavailable;
        StyledText heading;
        QString explanation; // with "**" emphasis markup
        bool operator==(const Card&) const = default;
    };

    State state = State::absent;
    QList<Card> cards;

    // A rephrasing note needs a rewrite to become a card; no note can be added without spaced repetition.
    static RuleStatus::Review review(qsizetype index, const LearningNote& note, const QSet<int>& inReviews,
                                     bool canReviseLater, bool needsRewrite);
    // The term alone, or the term struck, "  →  " and the rewrite in bold.
    static StyledText heading(const LearningNote& note);

    static NotesPlan make(const QList<LearningNote>& notes, bool isWaiting, const QSet<int>& inReviews,
                          bool canReviseLater, bool needsRewrite);
};

} // namespace corvane
