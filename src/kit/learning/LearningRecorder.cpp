/*
 * Records what the user did with a result and works out what it earned. Public operations hand a
 * copy of the recorder to a static coroutine, which reads the clock once, gathers what it needs
 * from the store, builds the new records and then writes them. Card creation goes through one
 * shared step that separates all cards made from those not stored yet. Recording a use depends on
 * order: the history is read and repeated mistakes are counted before the save, and the reward
 * comes from comparing totals without and with the new use.
 */
#include "kit/learning/LearningRecorder.h"

#include "kit/engine/InlineEmphasis.h"
#include "kit/learning/ActivityHeatmap.h"
#include "kit/learning/BadgeEvaluator.h"
#include "kit/learning/LearningTotals.h"
#include "kit/learning/MistakeRepetition.h"
#include "kit/learning/ReviewCardFactory.h"
#include "kit/learning/ReviewScheduler.h"
#include "kit/learning/StreakCalculator.h"
#include "kit/learning/TextSearch.h"
#include "kit/learning/XPRules.h"
#include "kit/text/TextRules.h"

#include <QSet>

namespace corvane {

namespace {

constexpr qsizetype summaryLimit = 22;

// Null for a translation or rephrasing. The pointer refers into the result, so it is valid only
// while that result lives.
const CorrectionResult* correctionOf(const AssistResult& result) {
    return std::get_if<CorrectionResult>(&result.value);
}

// Unchanged when empty or already ending with ".", "!", "?" or "…"; else a full stop is added.
QString closed(const QString& text) {
    // This test also protects back(), which needs at least one character.
    if (text.isEmpty())
        return text;
    const QChar last = text.back();
    if (last == QLatin1Char('.') || last == QLatin1Char('!') || last == QLatin1Char('?') ||
        last == QChar(0x2026))
        return text;
    return text + QLatin1Char('.');
}

} // namespace

LearningRecorder::LearningRecorder(std::shared_ptr<LearningStore> store, Calendar calendar, Clock now)
    : m_store(std::move(store)), m_calendar(std::move(calendar)), m_now(std::move(now)) {}

// ---- Shared steps --------------------------------------------------------------------------------------

QList<MistakeRecord> LearningRecorder::mistakes(const AssistResult& result, const QUuid& completionID,
                                                const QDateTime& date) {
    // Stays empty for translations and rephrasings. All records of one call share the completion
    // id and date, while each gets an id of its own.
    QList<MistakeRecord> out;
    if (const CorrectionResult* correction = correctionOf(result))
        for (const Explanation& e : correction->explanations)
            out.append({QUuid::createUuid(), completionID, date, correction->language, e.category, e.wrong,
                        e.right, e.title, e.detail});
    return out;
}

// Goes from the most specific pair to the most general. A correction tries its first explanation,
// then the first deletion and insertion of its diff, then the whole texts; a translation tries its
// first note before the whole texts. Each side is shortened separately.
std::pair<QString, QString> LearningRecorder::summary(const AssistResult& result) {
    const auto shortened = [](const QString& from, const QString& to) {
        return std::pair{TextSearch::truncated(from, summaryLimit), TextSearch::truncated(to, summaryLimit)};
    };
    if (const CorrectionResult* c = correctionOf(result)) {
        // Both sides must have text; an explanation that only adds or only removes something would
        // leave half of the pair empty.
        if (!c->explanations.isEmpty() && !c->explanations.first().wrong.isEmpty() &&
            !c->explanations.first().right.isEmpty())
            return shortened(c->explanations.first().wrong, c->explanations.first().right);
        QString deleted;
        QString inserted;
        // The flags fix the choice on the first segment of each kind, even a blank one. If the
        // deletions are a space and then "cat", the space is kept, the blank test below fails, and
        // the whole texts are used.
        bool seenDeletion = false;
        bool seenInsertion = false;
        for (const DiffSegment& segment : c->diff) {
            if (segment.kind == DiffSegment::Kind::deletion && !seenDeletion) {
                deleted = segment.text;
                seenDeletion = true;
            } else if (segment.kind == DiffSegment::Kind::insertion && !seenInsertion) {
                inserted = segment.text;
                seenInsertion = true;
            }
        }
        if (!text::isBlank(deleted) && !text::isBlank(inserted))
            return shortened(deleted, inserted);
        // An unchanged text shows "sans faute" on the right instead of repeating itself.
        return shortened(c->original, c->hasChanges() ? c->corrected : QStringLiteral("sans faute"));
    }
    if (const auto* t = std::get_if<TranslationResult>(&result.value)) {
        // Only the first note is considered. Its term is paired with the first emphasized run of
        // its explanation; without such a run the full source and translation are used.
        if (!t->notes.isEmpty())
            for (const InlineEmphasis::Run& run : InlineEmphasis::runs(t->notes.first().explanation))
                if (run.isEmphasized)
                    return shortened(t->notes.first().term, run.text);
        return shortened(t->source, t->translation);
    }
    // Corrections and translations have returned by now. std::get throws if the variant ever holds
    // another type, so a new kind of result needs its own branch above.
    const auto& r = std::get<RephraseResult>(result.value);
    return shortened(r.original, r.rephrased);
}

// Loads the stored cards, makes the candidates for the result's type, then filters out those
// already stored. Nothing is written here. The result and date are references held across the
// await, so callers must keep them alive until the task finishes.
QCoro::Task<LearningRecorder::MadeCards> LearningRecorder::cards(const AssistResult& result,
                                                                 const QDateTime& date,
                                                                 std::optional<qsizetype> onlyNote) const {
    const QList<ReviewCard> stored = co_await m_store->cards();
    QRandomGenerator& random = *QRandomGenerator::global();
    MadeCards out;
    if (const CorrectionResult* c = correctionOf(result)) {
        out.made = ReviewCardFactory::cards(*c, date, m_calendar, random);
    } else if (const auto* t = std::get_if<TranslationResult>(&result.value)) {
        // The factory receives the answers of stored cards in the target language only.
        QStringList known;
        for (const ReviewCard& card : stored)
            if (card.language == t->targetLanguage)
                known.append(card.answer);
        out.made = ReviewCardFactory::cards(*t, known, onlyNote, date, m_calendar, random);
    } else if (onlyNote) {
        out.made = ReviewCardFactory::cards(std::get<RephraseResult>(result.value), *onlyNote, date,
                                            m_calendar, random);
    }
    // Only the stored keys that a made card could share are built: equal keys have equal lengths.
    QSet<qsizetype> madeLengths;
    for (const ReviewCard& card : out.made)
        madeLengths.insert(card.key().size());
    QSet<QString> keys;
    // This sum must stay equal to the length of key(). With lengths 2, 30 and 5 it gives 39. If
    // the key's layout changes and this does not, stored cards are skipped here and their
    // duplicates pass as fresh.
    for (const ReviewCard& card : stored)
        if (madeLengths.contains(rawValue(card.language).size() + card.sentence.size() + card.answer.size() +
                                 2))
            keys.insert(card.key());
    for (const ReviewCard& card : out.made) {
        const QString key = card.key();
        if (keys.contains(key))
            continue;
        // Adding the key at once also drops a second made card with the same key.
        keys.insert(key);
        out.fresh.append(card);
    }
    co_return out;
}

// Gives cards only for corrections with explanations, and only when both spaced repetition and the
// repeated-mistakes setting are on. The settings are tested before the store is read.
QCoro::Task<QList<ReviewCard>> LearningRecorder::repeatedMistakeCards(const AssistResult& result,
                                                                      const QDateTime& date,
                                                                      const LearningPreferences& preferences,
                                                                      std::optional<QUuid> excluding) const {
    const CorrectionResult* correction = correctionOf(result);
    if (!correction || correction->explanations.isEmpty() || !preferences.spacedRepetition ||
        !preferences.addsRepeatedMistakes)
        co_return QList<ReviewCard>{};

    // The window is counted in calendar days back from the date. If that start cannot be formed,
    // the empty optional means no lower bound, and the whole history is searched.
    QList<MistakeRecord> recent =
        co_await m_store->mistakes(m_calendar.addingDays(date, -MistakeRepetition::windowDays), std::nullopt);
    // Late explanations belong to a completion that is already recorded, so its own mistakes must
    // not count as earlier occurrences.
    if (excluding)
        recent.removeIf([&](const MistakeRecord& m) { return m.completionID == *excluding; });

    QList<Explanation> repeated;
    for (const Explanation& e : correction->explanations)
        if (MistakeRepetition::occurrence(e.category, correction->language, recent) >=
            MistakeRepetition::autoReviewOccurrence)
            repeated.append(e);
    if (repeated.isEmpty())
        co_return QList<ReviewCard>{};

    // The correction is narrowed to the repeated explanations, so the others produce no cards. The
    // temporary result lives until the end of this full expression, which includes the await.
    const MadeCards made = co_await cards(AssistResult{correction->with(repeated)}, date, std::nullopt);
    co_return made.fresh;
}

QCoro::Task<qint64> LearningRecorder::save(QList<ReviewCard> cards) const {
    if (cards.isEmpty())
        co_return 0;
    // The store has the last word on which cards are new: another addition may have stored one of them
    // since they were chosen.
    co_return (co_await m_store->addNewCards(std::move(cards))).size();
}

// ---- Recording a use -----------------------------------------------------------------------------------

QCoro::Task<Reward> LearningRecorder::record(AssistResult result, bool challengeSucceeded,
                                             LearningPreferences preferences) const {
    // This function is not itself a coroutine. It copies the recorder into the parameter of a
    // static one, whose frame owns the copy; a member coroutine would keep only a pointer to this,
    // which dangles once a temporary recorder is gone. The other public operations follow the same
    // pattern.
    return recordIn(*this, std::move(result), challengeSucceeded, preferences);
}

QCoro::Task<Reward> LearningRecorder::recordIn(LearningRecorder self, AssistResult result,
                                               bool challengeSucceeded, LearningPreferences preferences) {
    // Everything below uses this one instant, so the completion, its mistakes, the streak and
    // today's count agree even if midnight passes during an await.
    const QDateTime now = self.m_now();
    const Calendar& calendar = self.m_calendar;
    const QDateTime today = calendar.startOfDay(now);
    // One pass over the history gives the totals before this use and, adding the use alone, those after it.
    // The lists go out of scope before the save, so the store's copy is not shared while it writes.
    LearningTally tally;
    QSet<QDateTime> activeDays;
    qint64 todayCount = 0;
    {
        const QList<CompletionRecord> completions =
            co_await self.m_store->completions(std::nullopt, std::nullopt);
        const QList<ReviewLog> logs = co_await self.m_store->reviewLogs(std::nullopt, std::nullopt);
        // Reviews make a day active and enter the tally, but today's count below takes completions
        // only.
        activeDays = ActivityHeatmap::activeDays(ActivityHeatmap::countsByDay(completions, logs, calendar));
        for (const CompletionRecord& c : completions) {
            tally.add(c);
            if (c.date >= today)
                ++todayCount;
        }
        for (const ReviewLog& log : logs)
            tally.add(log);
    }
    // Must be computed before the day of this use joins the active days, or the comparison of
    // totals would miss a streak change.
    const StreakStatus streakBefore =
        StreakCalculator::status(activeDays, now, preferences.protectsWeekend, calendar);
    const LearningTotals before = tally.totals(streakBefore);

    const qint64 points = XPRules::xp(result, challengeSucceeded);
    const auto [summaryFrom, summaryTo] = summary(result);
    CompletionRecord completion;
    completion.id = QUuid::createUuid();
    completion.date = now;
    completion.mode = result.mode();
    completion.input = result.inputText();
    completion.output = result.outputText();
    completion.xp = points;
    completion.challenge = challengeSucceeded;
    completion.summaryFrom = summaryFrom;
    completion.summaryTo = summaryTo;
    // A translation is filed under its source language, with the target kept separately. The score
    // and mistake count are set only for corrections.
    if (const CorrectionResult* c = correctionOf(result)) {
        completion.language = c->language;
        completion.scoreBefore = c->scoreBefore;
        completion.mistakeCount = c->correctionCount();
    } else if (const auto* t = std::get_if<TranslationResult>(&result.value)) {
        completion.language = t->sourceLanguage;
        completion.targetLanguage = t->targetLanguage;
    } else {
        completion.language = std::get<RephraseResult>(result.value).language;
    }

    const QList<MistakeRecord> mistakeRecords = mistakes(result, completion.id, now);
    // Runs before the save, so this use's own mistakes are not in the store yet and no completion
    // has to be excluded.
    const QList<ReviewCard> newCards =
        co_await self.repeatedMistakeCards(result, now, preferences, std::nullopt);
    // The completion, mistakes and cards go in together. If the store throws, the coroutine ends
    // here and no reward is given.
    co_await self.m_store->save(completion, mistakeRecords, newCards);

    // The same history with this use: its day joins the active days (the streak changes only when the day is
    // new) and it joins today's count.
    tally.add(completion);
    const QDateTime useDay = calendar.startOfDay(completion.date);
    // Has to be read before the insert below, after which the day would always be found.
    const bool isNewDay = !activeDays.contains(useDay);
    activeDays.insert(useDay);
    const LearningTotals after = tally.totals(
        isNewDay ? StreakCalculator::status(activeDays, now, preferences.protectsWeekend, calendar)
                 : streakBefore);
    if (completion.date >= today)
        ++todayCount;

    Reward reward;
    reward.completionID = completion.id;
    reward.xp = points;
    reward.todayCount = todayCount;
    reward.dailyGoal = preferences.dailyGoal;
    // Only a rise is reported, with the level reached: going from 3 to 5 gives 5.
    if (after.level > before.level)
        reward.leveledUpTo = after.level;
    reward.newBadges = BadgeEvaluator::newlyEarned(before, after);
    reward.cardsAdded = newCards.size();
    // With several new cards, only the first one's answer is passed on.
    if (!newCards.isEmpty())
        reward.reviewedAnswer = newCards.first().answer;
    co_return reward;
}

// ---- Late explanations and additions on request --------------------------------------------------------

QCoro::Task<qint64> LearningRecorder::enrich(QUuid completionID, CorrectionResult correction,
                                             LearningPreferences preferences) const {
    return enrichIn(*this, completionID, std::move(correction), preferences);
}

QCoro::Task<qint64> LearningRecorder::enrichIn(LearningRecorder self, QUuid completionID,
                                               CorrectionResult correction, LearningPreferences preferences) {
    const QDateTime now = self.m_now();
    const AssistResult result{correction};
    const QList<MistakeRecord> mistakeRecords = mistakes(result, completionID, now);
    // Passing the completion id leaves out mistakes already stored for this same use.
    const QList<ReviewCard> newCards =
        co_await self.repeatedMistakeCards(result, now, preferences, completionID);
    // With nothing to attach, the store is not written to at all.
    if (mistakeRecords.isEmpty() && newCards.isEmpty())
        co_return 0;
    co_await self.m_store->append(mistakeRecords, newCards);
    co_return newCards.size();
}

QCoro::Task<qint64> LearningRecorder::addToReviews(AssistResult result) const {
    return addResultIn(*this, std::move(result));
}

QCoro::Task<qint64> LearningRecorder::addResultIn(LearningRecorder self, AssistResult result) {
    const QDateTime now = self.m_now();
    // No note is singled out, so the whole result is used. The number returned is what the store
    // accepted, which can be lower than the number of fresh cards.
    const MadeCards made = co_await self.cards(result, now, std::nullopt);
    co_return co_await self.save(made.fresh);
}

QCoro::Task<qint64> LearningRecorder::addToReviews(Explanation explanation,
                                                   CorrectionResult correction) const {
    return addExplanationIn(*this, std::move(explanation), std::move(correction));
}

QCoro::Task<qint64> LearningRecorder::addExplanationIn(LearningRecorder self, Explanation explanation,
                                                       CorrectionResult correction) {
    const QDateTime now = self.m_now();
    // The correction is reduced to this single explanation, so the common card step can be used
    // unchanged.
    const MadeCards made =
        co_await self.cards(AssistResult{correction.with({explanation})}, now, std::nullopt);
    co_return co_await self.save(made.fresh);
}

QCoro::Task<bool> LearningRecorder::addToReviews(qsizetype noteIndex, TranslationResult translation) const {
    if (noteIndex < 0 || noteIndex >= translation.notes.size()) {
        // A plain return must hand back a task, so this small coroutine supplies one that yields
        // false. It captures nothing, so it is unaffected by the lambda object going away.
        return []() -> QCoro::Task<bool> { co_return false; }();
    }
    return saveNoteCard(*this, AssistResult{std::move(translation)}, noteIndex);
}

QCoro::Task<bool> LearningRecorder::addToReviews(qsizetype noteIndex, RephraseResult rephrase) const {
    return saveNoteCard(*this, AssistResult{std::move(rephrase)}, noteIndex);
}

QCoro::Task<bool> LearningRecorder::saveNoteCard(LearningRecorder self, AssistResult result,
                                                 qsizetype noteIndex) {
    const QDateTime now = self.m_now();
    const MadeCards made = co_await self.cards(result, now, noteIndex);
    co_await self.save(made.fresh);
    // Tests the cards made, not the fresh ones: a note whose card was stored earlier saves nothing
    // but still gives true. False means that no card could be made.
    co_return !made.made.isEmpty();
}

// ---- Review answers ------------------------------------------------------------------------------------

QCoro::Task<ReviewOutcome> LearningRecorder::answer(ReviewCard card, QString picked) const {
    return answerIn(*this, std::move(card), std::move(picked));
}

QCoro::Task<ReviewOutcome> LearningRecorder::answerIn(LearningRecorder self, ReviewCard card,
                                                      QString picked) {
    const QDateTime now = self.m_now();
    // Decided once and then used for the schedule, the points, the log and the feedback, so the
    // four cannot disagree.
    const bool isCorrect = text::canonicallyEqual(picked, card.answer);
    const ReviewCard updated = ReviewScheduler::reviewed(card, isCorrect, now, self.m_calendar);
    const qint64 points = XPRules::review(isCorrect);
    // The rescheduled card and its log entry go in one store call, under the same instant.
    co_await self.m_store->save(updated, ReviewLog{QUuid::createUuid(), card.id, now, isCorrect, points});

    co_return ReviewOutcome{isCorrect, points, updated, feedback(card, picked, isCorrect)};
}

QString LearningRecorder::feedback(const ReviewCard& card, const QString& picked, bool isCorrect) {
    if (isCorrect)
        return QStringLiteral("Exact. ") + closed(card.explanation);
    // Rationales are looked up by the picked text itself; an option without one falls through to
    // the fixed line below.
    if (const auto rationale = card.rationales.constFind(picked); rationale != card.rationales.cend())
        return closed(*rationale);
    return ReviewCardFactory::notExpectedHere();
}

} // namespace corvane
