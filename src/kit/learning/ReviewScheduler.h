#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/ReviewCard.h"

#include <array>

namespace corvane::ReviewScheduler {

// Days until the next review for boxes 1 to 6.
inline constexpr std::array<qint64, 6> intervals{1, 2, 4, 8, 16, 32};
inline constexpr qint64 sessionSize = 3;
// Right answers in a row that take a card from box 1 to box 4, where it is acquired.
inline constexpr qint64 streakToAcquire = 3;

// The card after an answer: one box up (at most 6) when right, back to box 1 with one more lapse when
// wrong; due at the start of today plus the new box's interval.
ReviewCard reviewed(const ReviewCard& card, bool isCorrect, const QDateTime& now, const Calendar& calendar);
// The learning cards (boxes 1 to 3) due before tomorrow, earliest due first, then most lapses first.
QList<ReviewCard> due(const QList<ReviewCard>& cards, const QDateTime& now, const Calendar& calendar);
// The first sessionSize due cards.
QList<ReviewCard> session(const QList<ReviewCard>& cards, const QDateTime& now, const Calendar& calendar);
// 40 seconds a card, rounded up to whole minutes.
qint64 estimatedMinutes(qint64 cardCount);

} // namespace corvane::ReviewScheduler
