/*
 * Runs a quiz over a fixed list of cards, with m_index as the position and m_picked as the current
 * choice. pick() shows the choice at once and sends it to the recorder unless the card is graded
 * or being graded; then retry() clears a wrong choice and next() leaves a card answered right. The
 * labels and the right or wrong state are computed from those two fields on each read, so they
 * need no upkeep.
 */
#include "kit/progress/ReviewSessionModel.h"

#include "kit/app/Log.h"
#include "kit/text/FrenchFormat.h"
#include "kit/session/SessionErrors.h"

#include <QPointer>

namespace corvane {

ReviewSessionModel::ReviewSessionModel(QList<ReviewCard> cards, LearningRecorder recorder, QObject* parent)
    : QObject(parent), m_cards(std::move(cards)), m_recorder(std::move(recorder)) {}

const ReviewCard* ReviewSessionModel::current() const {
    // After the last card m_index equals the card count and this gives null, which is what
    // isFinished() tests; an empty list is finished from the start. The pointer stays valid as
    // long as the model, because the list does not change after construction.
    return m_index >= 0 && m_index < m_cards.size() ? &m_cards[m_index] : nullptr;
}

bool ReviewSessionModel::isRight() const {
    const ReviewCard* card = current();
    return m_picked && card && *m_picked == card->answer;
}

bool ReviewSessionModel::isWrong() const {
    const ReviewCard* card = current();
    return m_picked && (!card || *m_picked != card->answer);
}

QString ReviewSessionModel::progressLabel() const {
    const qsizetype total = m_cards.size();
    // With 3 cards, index 0 shows 1, and index 3, past the end, is held at 3. With no cards the
    // minimum is 0 and the outer maximum lifts it to 1.
    const qsizetype shown = std::max<qsizetype>(1, std::min(m_index + 1, total));
    return QStringLiteral("Carte %1 / %2").arg(shown).arg(total);
}

QString ReviewSessionModel::blankText() const {
    // isRight() is true only with a current card, so the pointer is not null here.
    return isRight() ? current()->answer : QString();
}

QString ReviewSessionModel::summary() const {
    if (m_cards.isEmpty())
        return QStringLiteral("Rien à réviser aujourd'hui");
    return QStringLiteral("Révision terminée · +%1 XP").arg(m_earnedXP);
}

std::optional<QString> ReviewSessionModel::mark(const QString& option) const {
    if (!m_picked || *m_picked != option)
        return std::nullopt;
    return isRight() ? QStringLiteral("Correct") : QStringLiteral("Non");
}

QString ReviewSessionModel::sourceCaption(const Calendar& calendar) const {
    const ReviewCard* card = current();
    if (!card)
        return {};
    QString date = FrenchFormat::dayAndShortMonth(calendar.date(card->sourceDate));
    // A date that already ends in a dot keeps just that one, while "3 mars" becomes "3 mars.".
    if (!date.endsWith(QLatin1Char('.')))
        date += QLatin1Char('.');
    return QStringLiteral("Tirée de ta phrase du ") + date + QStringLiteral(" Complète :");
}

QCoro::Task<> ReviewSessionModel::pick(QString option) {
    const ReviewCard* card = current();
    // Once the right option is picked, further choices are ignored until next().
    if (!card || isRight())
        co_return;
    assign(m_picked, std::optional(option), &ReviewSessionModel::pickedChanged);
    assign(m_lastXP, std::optional<qint64>(), &ReviewSessionModel::lastXPChanged);
    assign(m_errorMessage, std::optional<QString>(), &ReviewSessionModel::errorMessageChanged);
    const bool isCorrect = option == card->answer;
    // The card's graded answer exists or is on its way, so this choice gets feedback computed
    // locally and earns no XP.
    if (m_isCurrentGraded || m_isGrading) {
        assign(m_feedback, std::optional(LearningRecorder::feedback(*card, option, isCorrect)),
               &ReviewSessionModel::feedbackChanged);
        co_return;
    }

    m_isGrading = true;
    // The index is kept to recognise the card after the wait. If the learner moves from card 0 to
    // card 1 meanwhile, the XP still joins the total, but card 1's flags and feedback stay
    // untouched.
    const qsizetype gradedIndex = m_index;
    const auto recorder = m_recorder;
    QPointer self(this);
    auto [outcome, error] = co_await attempt(recorder.answer(*card, option));
    if (!self)
        co_return;
    const bool sameCard = m_index == gradedIndex;
    // On another card the flag may stand for that card's own recording; clearing it would let a
    // second answer be recorded.
    if (sameCard)
        m_isGrading = false;
    if (error) {
        qCCritical(lcLearning, "Review not recorded: %s", qUtf8Printable(describeError(error)));
        // m_isCurrentGraded stays false after a failure, so another choice following a wrong one
        // goes to the recorder again.
        if (sameCard && m_picked == option) {
            assign(m_feedback, std::optional(LearningRecorder::feedback(m_cards[gradedIndex], option, isCorrect)),
                   &ReviewSessionModel::feedbackChanged);
            assign(m_errorMessage, std::optional(progressNotSavedNotice()), &ReviewSessionModel::errorMessageChanged);
        }
        co_return;
    }
    m_earnedXP += outcome->xp;
    Q_EMIT earnedXPChanged();
    if (!sameCard)
        co_return;
    m_isCurrentGraded = true;
    // A choice made while this one was recorded keeps its own feedback.
    if (m_picked == option) {
        assign(m_feedback, std::optional(outcome->feedback), &ReviewSessionModel::feedbackChanged);
        assign(m_lastXP, outcome->xp > 0 ? std::optional(outcome->xp) : std::nullopt,
               &ReviewSessionModel::lastXPChanged);
    }
}

void ReviewSessionModel::retry() {
    if (!isWrong() || isFinished())
        return;
    assign(m_picked, std::optional<QString>(), &ReviewSessionModel::pickedChanged);
    // The grading flags are kept on purpose of the one-grade rule: the next choice on this card is
    // only checked.
    assign(m_feedback, std::optional<QString>(), &ReviewSessionModel::feedbackChanged);
}

void ReviewSessionModel::next() {
    if (!isRight())
        return;
    ++m_index;
    Q_EMIT indexChanged();
    assign(m_picked, std::optional<QString>(), &ReviewSessionModel::pickedChanged);
    assign(m_feedback, std::optional<QString>(), &ReviewSessionModel::feedbackChanged);
    assign(m_lastXP, std::optional<qint64>(), &ReviewSessionModel::lastXPChanged);
    m_isCurrentGraded = false;
    // A recording may still be running for the card just left; when it resumes, pick() sees the
    // changed index and leaves these flags alone.
    m_isGrading = false;
}

} // namespace corvane
