#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ReviewCard.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace corvane {

// One daily review: walks a fixed list of cloze cards one at a time. Only the first answer given to a card
// is graded and recorded; later answers show feedback only, and the learner tries again until the right
// option is found. Also gives the texts of the review card.
//
// Threads: GUI thread only. pick() marks the card as being graded before it waits for the recorder, so a
// second choice made meanwhile (after retry()) is never recorded a second time; the outcome of a recording
// is applied to the card it was made for, whatever the learner did since.
class ReviewSessionModel : public QObject {
    Q_OBJECT
public:
    ReviewSessionModel(QList<ReviewCard> cards, LearningRecorder recorder, QObject* parent = nullptr);

    const QList<ReviewCard>& cards() const { return m_cards; }
    // Position of the current card; the number of cards passed.
    qsizetype index() const { return m_index; }
    const std::optional<QString>& picked() const { return m_picked; }
    const std::optional<QString>& feedback() const { return m_feedback; }
    // Points earned by the last recorded answer, when more than 0.
    std::optional<qint64> lastXP() const { return m_lastXP; }
    qint64 earnedXP() const { return m_earnedXP; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    const ReviewCard* current() const;
    bool isFinished() const { return current() == nullptr; }
    qsizetype completedCount() const { return std::min(m_index, m_cards.size()); }
    bool isRight() const;
    bool isWrong() const;
    // "Carte 1 / 3".
    QString progressLabel() const;
    // What fills the gap of the cloze: the answer once found.
    QString blankText() const;
    // "Rien à réviser aujourd'hui" or "Révision terminée · +15 XP".
    QString summary() const;
    // "Correct" or "Non" for the picked option, none for the others.
    std::optional<QString> mark(const QString& option) const;
    // "Tirée de ta phrase du 3 mars. Complète :", in French whatever the machine's locale.
    QString sourceCaption(const Calendar& calendar) const;

    // Grades or re-checks a choice. Never throws.
    QCoro::Task<> pick(QString option);
    // After a wrong choice: the card can be answered again.
    void retry();
    // After a right choice: the next card.
    void next();

Q_SIGNALS:
    void indexChanged();
    void pickedChanged();
    void feedbackChanged();
    void lastXPChanged();
    void earnedXPChanged();
    void errorMessageChanged();

private:
    template <typename T> void assign(T& field, const T& value, void (ReviewSessionModel::*changed)()) {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    QList<ReviewCard> m_cards;
    LearningRecorder m_recorder;
    qsizetype m_index = 0;
    std::optional<QString> m_picked;
    std::optional<QString> m_feedback;
    std::optional<qint64> m_lastXP;
    qint64 m_earnedXP = 0;
    std::optional<QString> m_errorMessage;
    bool m_isCurrentGraded = false;
    bool m_isGrading = false; // the current card's first answer is being recorded
};

} // namespace corvane
