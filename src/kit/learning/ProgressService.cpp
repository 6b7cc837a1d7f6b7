/*
 * Builds its answers from the learning store without writing to it: a progress snapshot, a monthly
 * mean score, the review status of a correction's rules, the history of one rule, and whether a
 * correction repeats an old mistake. Each public method hands a copy of the service to a static
 * coroutine, which awaits the records it needs and computes the result from its own lists. The
 * reads behind one answer are separate requests, so a write that falls between them can show in a
 * later list and be absent from an earlier one.
 */
#include "kit/learning/ProgressService.h"

#include "kit/learning/LearningTotals.h"
#include "kit/learning/MistakeRepetition.h"
#include "kit/learning/ReviewCardFactory.h"
#include "kit/learning/ReviewScheduler.h"
#include "kit/learning/TextSearch.h"

#include <QSet>

namespace corvane {

ProgressService::ProgressService(std::shared_ptr<LearningStore> store, Calendar calendar, Clock now)
    : m_store(std::move(store)), m_calendar(std::move(calendar)), m_now(std::move(now)) {}

// ---- Snapshot ------------------------------------------------------------------------------------------

QCoro::Task<ProgressSnapshot> ProgressService::snapshot(ProgressPeriod period, LearningPreferences preferences,
                                                        QList<LearnedLanguage> learned) const {
    // The copy of the service travels by value into the coroutine frame and shares ownership of
    // the store, so the answer can finish after this object is gone. A member coroutine would hold
    // only the this pointer.
    return snapshotIn(*this, period, preferences, std::move(learned));
}

QCoro::Task<ProgressSnapshot> ProgressService::snapshotIn(ProgressService self, ProgressPeriod period,
                                                          LearningPreferences preferences,
                                                          QList<LearnedLanguage> learned) {
    // Taken once, before the first suspension, so that the streak, the windows, the due cards and
    // the heat map refer to the same instant even if the reads run past midnight.
    const QDateTime now = self.m_now();
    const Calendar& calendar = self.m_calendar;
    const QList<CompletionRecord> completions = co_await self.m_store->completions(std::nullopt, std::nullopt);
    const QList<ReviewLog> logs = co_await self.m_store->reviewLogs(std::nullopt, std::nullopt);
    const QList<MistakeRecord> mistakes = co_await self.m_store->mistakes(std::nullopt, std::nullopt);
    const QList<ReviewCard> cards = co_await self.m_store->cards();

    // The streak and the heat map share these day counts, so both rest on the same activity.
    const auto counts = ActivityHeatmap::countsByDay(completions, logs, calendar);
    ProgressSnapshot s;
    s.streak = StreakCalculator::status(ActivityHeatmap::activeDays(counts), now, preferences.protectsWeekend, calendar);
    // Level and badges are measured over the whole history, whatever period is chosen.
    s.level = LevelCurve::progress(lifetimeXP(completions, logs));
    const VolumeSummary volume = PrecisionStats::volume(completions, period, now, calendar);
    s.sentences = volume.sentences;
    s.translations = volume.translations;
    // Today begins at the calendar's start of day, unlike the rolling windows of week and month,
    // which reach back from the present time.
    const QDateTime today = calendar.startOfDay(now);
    s.todayCount = std::count_if(completions.cbegin(), completions.cend(),
                                 [&](const CompletionRecord& c) { return c.date >= today; });
    if (preferences.spacedRepetition)
        s.dueCards = ReviewScheduler::session(cards, now, calendar);
    s.precision = PrecisionStats::summary(completions, period, now, calendar);
    s.heat = ActivityHeatmap::cells(counts, now, calendar);
    s.insights = MistakeInsights::recurring(mistakes, now, calendar);
    // Needs s.streak, which must therefore be set before this.
    s.badges = BadgeEvaluator::progress(LearningTotals::compute(completions, logs, s.streak));
    if (!learned.isEmpty())
        s.primaryLanguage = learned.first();
    s.dailyGoal = preferences.dailyGoal;
    co_return s;
}

QCoro::Task<std::optional<MonthlyPrecision>> ProgressService::monthlyPrecision(Language language) const {
    return monthlyPrecisionIn(*this, language);
}

QCoro::Task<std::optional<MonthlyPrecision>> ProgressService::monthlyPrecisionIn(ProgressService self,
                                                                                 Language language) {
    const QDateTime now = self.m_now();
    // If the calendar cannot form the date, the bound is absent and the whole history is read.
    const QList<CompletionRecord> completions =
        co_await self.m_store->completions(self.m_calendar.addingDays(now, -30), std::nullopt);
    QList<qint64> scores;
    for (const CompletionRecord& c : completions)
        if (c.language == language && c.scoreBefore)
            scores.append(*c.scoreBefore);
    const auto mean = roundedMean(scores);
    // Without a scored use in this language there is no mean, which the caller can tell apart from
    // a mean of zero.
    if (!mean)
        co_return std::nullopt;
    co_return MonthlyPrecision{*mean, scores.size()};
}

// ---- Rules ---------------------------------------------------------------------------------------------

QCoro::Task<QList<RuleStatus>> ProgressService::ruleStatuses(CorrectionResult correction,
                                                             LearningPreferences preferences,
                                                             std::optional<QUuid> excluding) const {
    return ruleStatusesIn(*this, std::move(correction), preferences, excluding);
}

QCoro::Task<QList<RuleStatus>> ProgressService::ruleStatusesIn(ProgressService self, CorrectionResult correction,
                                                               LearningPreferences preferences,
                                                               std::optional<QUuid> excluding) {
    // Nothing to explain, so the store is not read.
    if (correction.explanations.isEmpty())
        co_return QList<RuleStatus>{};
    const QDateTime now = self.m_now();
    QList<MistakeRecord> recent = co_await self.m_store->mistakes(
        self.m_calendar.addingDays(now, -MistakeRepetition::windowDays), std::nullopt);
    // occurrence() already adds one for the present mistake. If the correction at hand is stored,
    // its own records would count it a second time unless its completion is excluded.
    if (excluding)
        recent.removeIf([&](const MistakeRecord& m) { return m.completionID == *excluding; });
    QSet<QString> stored;
    for (const ReviewCard& card : co_await self.m_store->cards())
        stored.insert(card.key());

    QList<RuleStatus> statuses;
    for (const Explanation& e : correction.explanations) {
        RuleStatus status;
        // Two stored mistakes of this category and language make this the third occurrence, which
        // reaches autoReviewOccurrence. Explanations of the same correction do not raise one
        // another's count, because the list stays unchanged in the loop.
        status.occurrence = MistakeRepetition::occurrence(e.category, correction.language, recent);
        const auto key = ReviewCardFactory::fingerprint(e, correction);
        // The order decides: a rule with a stored card reports inReviews even when spaced
        // repetition is off. Only then does it matter whether a card can be made, and a repeated
        // rule joins by itself only if the preference allows it; otherwise it is merely available.
        if (key && stored.contains(*key))
            status.review = RuleStatus::Review::inReviews;
        else if (preferences.spacedRepetition && ReviewCardFactory::canMakeCard(e, correction.corrected))
            status.review = status.occurrence >= MistakeRepetition::autoReviewOccurrence &&
                                    preferences.addsRepeatedMistakes
                                ? RuleStatus::Review::joinsWhenUsed
                                : RuleStatus::Review::available;
        else
            status.review = RuleStatus::Review::unavailable;
        statuses.append(status);
    }
    co_return statuses;
}

QCoro::Task<RuleDetail> ProgressService::ruleDetail(Explanation explanation, Language language,
                                                    std::optional<CorrectionResult> correction) const {
    return ruleDetailIn(*this, std::move(explanation), language, std::move(correction));
}

QCoro::Task<RuleDetail> ProgressService::ruleDetailIn(ProgressService self, Explanation explanation,
                                                      Language language, std::optional<CorrectionResult> correction) {
    const QDateTime now = self.m_now();
    RuleDetail detail;
    for (const MistakeRecord& m : co_await self.m_store->mistakes(std::nullopt, std::nullopt)) {
        if (m.category != explanation.category || m.language != language)
            continue;
        detail.history.append({m.id, RelativeTime::dayLabel(m.date, now, self.m_calendar), m.wrong, m.right});
        // The store returns the newest first, so stopping here keeps the three latest mistakes of
        // the rule.
        if (detail.history.size() == 3)
            break;
    }
    const std::optional<QString> key =
        correction ? ReviewCardFactory::fingerprint(explanation, *correction) : std::nullopt;
    const QList<ReviewCard> cards = co_await self.m_store->cards();
    // With a key, only the card made from the same language, sentence and answer matches. Without
    // one, language and answer alone decide, and the first hit is the most recently created such
    // card.
    const auto card = std::find_if(cards.cbegin(), cards.cend(), [&](const ReviewCard& c) {
        return key ? c.key() == *key : c.language == language && c.answer == explanation.right;
    });
    detail.isInReviews = card != cards.cend();
    // The iterator may be read only once isInReviews has ruled out the end. A card in box 4 or
    // above gets no next review date.
    if (detail.isInReviews && card->box <= 3)
        detail.nextReview = card->dueDate;
    detail.today = now;
    detail.calendar = self.m_calendar;
    co_return detail;
}

QCoro::Task<bool> ProgressService::hasRepeatedMistake(CorrectionResult correction) const {
    return hasRepeatedMistakeIn(*this, std::move(correction));
}

QCoro::Task<bool> ProgressService::hasRepeatedMistakeIn(ProgressService self, CorrectionResult correction) {
    // An unchanged text cannot repeat a mistake, so the store is not read.
    if (!correction.hasChanges())
        co_return false;
    // Both texts and each stored wrong text are lowered, so a mistake is recognised whatever its
    // case.
    const QString original = correction.original.toLower();
    const QString corrected = correction.corrected.toLower();
    for (const MistakeRecord& m : co_await self.m_store->mistakes(std::nullopt, std::nullopt)) {
        if (m.language != correction.language)
            continue;
        const QString wrong = m.wrong.toLower();
        // The old mistake must stand in the original and be gone from the corrected text. With
        // "informations" stored, an original containing it and a correction to "information" count
        // as a repeat; if the corrected text still has the word, this correction was about
        // something else. Records with an empty wrong text have nothing to search for and are
        // passed over.
        if (!wrong.isEmpty() && TextSearch::rangeOfWholeWords(wrong, original) &&
            !TextSearch::rangeOfWholeWords(wrong, corrected))
            co_return true;
    }
    co_return false;
}

} // namespace corvane
