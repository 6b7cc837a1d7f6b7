#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/LearningPreferences.h"
#include "kit/learning/LearningStore.h"
#include "kit/learning/Reward.h"
#include "kit/models/AssistResult.h"

#include <memory>

namespace corvane {

// The write side of the learning record: turns a used result into a completion, its mistakes and the
// cards of mistakes that keep coming back, and grades review answers. A plain value over the store (shared
// by its copies), a calendar and a clock; each operation reads the clock once. Store errors pass through
// unchanged. Operations work on a copy of the recorder, so a temporary recorder is safe to await.
class LearningRecorder {
public:
    LearningRecorder(std::shared_ptr<LearningStore> store, Calendar calendar, Clock now = systemNow);

    // Stores the use in one save and returns what it earned.
    QCoro::Task<Reward> record(AssistResult result, bool challengeSucceeded,
                               LearningPreferences preferences) const;
    // Attaches late explanations to a recorded completion, with the cards of repeated mistakes; returns the
    // number of cards added.
    QCoro::Task<qint64> enrich(QUuid completionID, CorrectionResult correction,
                               LearningPreferences preferences) const;
    // The cards of a whole result, on request (whatever the preferences); returns the number saved.
    QCoro::Task<qint64> addToReviews(AssistResult result) const;
    // The card of one explained change; 1 or 0.
    QCoro::Task<qint64> addToReviews(Explanation explanation, CorrectionResult correction) const;
    // The card of one note: whether the note has a card in the reviews (already stored counts).
    QCoro::Task<bool> addToReviews(qsizetype noteIndex, TranslationResult translation) const;
    QCoro::Task<bool> addToReviews(qsizetype noteIndex, RephraseResult rephrase) const;
    // Grades the picked option, reschedules the card and logs the answer.
    QCoro::Task<ReviewOutcome> answer(ReviewCard card, QString picked) const;
    // What a review answer shows: "Exact. " and the explanation when right, else the option's rationale or
    // the plain "not the expected form" line; explanation and rationale end with a full stop.
    static QString feedback(const ReviewCard& card, const QString& picked, bool isCorrect);

    // The mistakes of a result's explanations, one per explanation, in order.
    static QList<MistakeRecord> mistakes(const AssistResult& result, const QUuid& completionID,
                                         const QDateTime& date);
    // The before-and-after pair of a use for the history lists, each at most 22 characters.
    static std::pair<QString, QString> summary(const AssistResult& result);

    const std::shared_ptr<LearningStore>& store() const { return m_store; }
    const Calendar& calendar() const { return m_calendar; }

private:
    struct MadeCards {
        QList<ReviewCard> made;
        QList<ReviewCard> fresh; // made and not stored yet, without repeated keys
    };

    static QCoro::Task<Reward> recordIn(LearningRecorder self, AssistResult result, bool challengeSucceeded,
                                        LearningPreferences preferences);
    static QCoro::Task<qint64> enrichIn(LearningRecorder self, QUuid completionID,
                                        CorrectionResult correction, LearningPreferences preferences);
    static QCoro::Task<qint64> addResultIn(LearningRecorder self, AssistResult result);
    static QCoro::Task<qint64> addExplanationIn(LearningRecorder self, Explanation explanation,
                                                CorrectionResult correction);
    static QCoro::Task<bool> saveNoteCard(LearningRecorder self, AssistResult result, qsizetype noteIndex);
    static QCoro::Task<ReviewOutcome> answerIn(LearningRecorder self, ReviewCard card, QString picked);

    QCoro::Task<QList<ReviewCard>> repeatedMistakeCards(const AssistResult& result, const QDateTime& date,
                                                        const LearningPreferences& preferences,
                                                        std::optional<QUuid> excluding) const;
    QCoro::Task<MadeCards> cards(const AssistResult& result, const QDateTime& date,
                                 std::optional<qsizetype> onlyNote) const;
    // Stores the cards whose keys are not stored yet, in one store call; returns how many it stored.
    QCoro::Task<qint64> save(QList<ReviewCard> cards) const;

    std::shared_ptr<LearningStore> m_store;
    Calendar m_calendar;
    Clock m_now;
};

} // namespace corvane
