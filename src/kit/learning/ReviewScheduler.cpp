/*
 * Moves cards between boxes after an answer and picks the ones to review today, working in
 * calendar days and returning new values without changing its arguments.
 */
#include "kit/learning/ReviewScheduler.h"

#include <algorithm>
#include <cmath>

namespace corvane::ReviewScheduler {

ReviewCard reviewed(const ReviewCard& card, bool isCorrect, const QDateTime& now, const Calendar& calendar) {
    ReviewCard next = card;
    if (isCorrect) {
        next.box = std::min<qint64>(card.box + 1, 6);
    } else {
        next.box = 1;
        next.lapses = card.lapses + 1;
    }
    next.lastReviewedAt = now;
    // Box n reads index n - 1: a right answer in box 2 leads to box 3 and 4 days. The limits keep
    // the index inside the array for a box outside 1 to 6.
    const qint64 interval = next.box < 1 ? 1 : intervals[std::min<qint64>(next.box, 6) - 1];
    const QDateTime today = calendar.startOfDay(now);
    next.dueDate = calendar.addingDays(today, interval).value_or(today);
    return next;
}

QList<ReviewCard> due(const QList<ReviewCard>& cards, const QDateTime& now, const Calendar& calendar) {
    const auto limit = calendar.addingDays(calendar.startOfDay(now), 1);
    if (!limit)
        return {};
    QList<ReviewCard> kept;
    for (const ReviewCard& card : cards)
        if (card.dueDate < *limit && card.box < 4)
            kept.append(card);
    // Stable, so cards equal in due date and lapses stay in the order given, and session cuts the
    // same ones for the same input.
    std::stable_sort(kept.begin(), kept.end(), [](const ReviewCard& a, const ReviewCard& b) {
        if (a.dueDate != b.dueDate)
            return a.dueDate < b.dueDate;
        return a.lapses > b.lapses;
    });
    return kept;
}

QList<ReviewCard> session(const QList<ReviewCard>& cards, const QDateTime& now, const Calendar& calendar) {
    return due(cards, now, calendar).mid(0, sessionSize);
}

qint64 estimatedMinutes(qint64 cardCount) { return qint64(std::ceil(double(cardCount) * 40.0 / 60.0)); }

} // namespace corvane::ReviewScheduler
