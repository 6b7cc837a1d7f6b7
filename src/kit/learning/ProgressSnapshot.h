#pragma once

#include "kit/learning/ActivityHeatmap.h"
#include "kit/learning/BadgeEvaluator.h"
#include "kit/learning/LevelCurve.h"
#include "kit/learning/MistakeInsights.h"
#include "kit/learning/PrecisionStats.h"
#include "kit/learning/ReviewCard.h"
#include "kit/learning/StreakCalculator.h"
#include "kit/models/LearnedLanguage.h"

namespace corvane {

// What the progress views show, computed afresh from the whole learning record.
struct ProgressSnapshot {
    LevelProgress level;
    StreakStatus streak;
    qint64 todayCount = 0;
    qint64 dailyGoal = 5;
    QList<ReviewCard> dueCards; // today's review session, at most three
    PrecisionSummary precision;
    qint64 sentences = 0;
    qint64 translations = 0;
    QList<HeatCell> heat;
    QList<MistakeInsight> insights;
    QList<BadgeProgress> badges;
    std::optional<LearnedLanguage> primaryLanguage;

    // The placeholder shown before the first load.
    static ProgressSnapshot empty() { return {}; }

    qint64 earnedBadgeCount() const;
    // today's count over the goal, capped at 1; 0 without a positive goal.
    double goalFraction() const;
    // "Aucune carte à réviser aujourd'hui", or "2 cartes tirées de tes fautes répétées · 2 min".
    QString reviewSummary() const;

    bool operator==(const ProgressSnapshot&) const = default;
};

} // namespace corvane
