/*
 * Compares learning totals with the badge catalog, both for a full progress list and for the
 * badges gained between two totals. Earning and display read different streak counters, so an
 * earned badge can show less than its target.
 */
#include "kit/learning/BadgeEvaluator.h"

#include <algorithm>

namespace corvane {

namespace {

// The counter that earns a badge: for streaks the longest one, so a broken streak keeps its badges.
qint64 earningCounter(BadgeFamily family, const LearningTotals& t) {
    switch (family) {
    case BadgeFamily::streak: return t.longestStreak;
    case BadgeFamily::corrections: return t.corrections;
    case BadgeFamily::flawless: return t.flawless;
    case BadgeFamily::translations: return t.translations;
    case BadgeFamily::rephrases: return t.rephrases;
    case BadgeFamily::reviews: return t.reviewsCorrect;
    case BadgeFamily::level: return t.level;
    case BadgeFamily::challenge: return t.challengeWins;
    case BadgeFamily::languages: return t.languages;
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a family left out.
    return 0;
}

// The counter shown as progress: for streaks the current one.
qint64 shownCounter(BadgeFamily family, const LearningTotals& t) {
    return family == BadgeFamily::streak ? t.currentStreak : earningCounter(family, t);
}

double completion(const BadgeProgress& p) {
    // A target of zero or less counts as complete, which also avoids dividing by zero. A counter
    // of 37 for a target of 50 gives 0.74.
    return p.badge.target <= 0 ? 1.0 : std::min(1.0, double(p.current) / double(p.badge.target));
}

} // namespace

QString BadgeProgress::caption() const {
    return QString::number(std::min(current, badge.target)) + QStringLiteral(" / ") + QString::number(badge.target);
}

QList<BadgeProgress> BadgeEvaluator::progress(const LearningTotals& totals) {
    QList<BadgeProgress> earned;
    QList<BadgeProgress> pending;
    for (const Badge& badge : BadgeCatalog::all()) {
        // With a longest streak of 7 and a current one of 2, the 7-day badge is earned yet its
        // caption reads "2 / 7".
        BadgeProgress p{badge, shownCounter(badge.family, totals), earningCounter(badge.family, totals) >= badge.target};
        (p.isEarned ? earned : pending).append(p);
    }
    // Stable, so equally complete badges keep catalog order, as when all counters are zero.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const BadgeProgress& a, const BadgeProgress& b) { return completion(a) > completion(b); });
    return earned + pending;
}

QList<Badge> BadgeEvaluator::newlyEarned(const LearningTotals& before, const LearningTotals& after) {
    QList<Badge> badges;
    for (const Badge& badge : BadgeCatalog::all())
        if (earningCounter(badge.family, before) < badge.target && earningCounter(badge.family, after) >= badge.target)
            badges.append(badge);
    return badges;
}

} // namespace corvane
