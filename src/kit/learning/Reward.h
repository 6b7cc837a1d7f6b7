#pragma once

#include "kit/learning/BadgeCatalog.h"
#include "kit/learning/ReviewCard.h"

#include <QUuid>

namespace corvane {

// What one recorded use earned; shown as the reward toast.
struct Reward {
    QUuid completionID;
    qint64 xp = 0;
    qint64 todayCount = 0; // uses recorded today, this one included
    qint64 dailyGoal = 0;
    std::optional<qint64> leveledUpTo;
    QList<Badge> newBadges;
    qint64 cardsAdded = 0;
    std::optional<QString> reviewedAnswer; // the answer of the first card added

    // True for the use that reaches the goal exactly, not for those after it.
    bool isGoalReached() const { return todayCount == dailyGoal; }
    // "+15 XP · 3/5 aujourd'hui", or "+15 XP · « answer » rejoint tes révisions" when a card was added.
    QString toastLabel() const;

    bool operator==(const Reward&) const = default;
};

// The result of one review answer.
struct ReviewOutcome {
    bool isCorrect = false;
    qint64 xp = 0;
    ReviewCard card; // as rescheduled and saved
    QString feedback;

    bool operator==(const ReviewOutcome&) const = default;
};

} // namespace corvane
