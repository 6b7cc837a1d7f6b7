// The per-change review commands, the changes accepted after a use was recorded, and adding single rules
// or notes to the reviews.
#include "kit/app/Log.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SessionErrors.h"
#include "kit/settings/AppSettings.h"

namespace corvane {

// The review is replaced before the pane is told to follow, because followChangeInDetail() reads
// the current change from m_review. The ignore, select and move commands keep the same order.
void AssistSession::acceptChange() {
    if (!m_review)
        return;
    setReview(m_review->accepting());
    followChangeInDetail();
}

void AssistSession::ignoreChange() {
    if (!m_review)
        return;
    setReview(m_review->ignoring());
    followChangeInDetail();
}

void AssistSession::selectChange(qint64 index) {
    if (!m_review)
        return;
    setReview(m_review->selecting(index));
    followChangeInDetail();
}

void AssistSession::moveChange(qint64 offset) {
    if (!m_review)
        return;
    setReview(m_review->moving(offset));
    followChangeInDetail();
}

void AssistSession::acceptAllChanges() {
    if (m_review)
        setReview(m_review->acceptingAll());
}

QCoro::Task<> AssistSession::reviseLaterRule(int index) {
    const CorrectionResult* shown = m_phase.correction();
    // The index is checked against both lists because the statuses are loaded separately: they are
    // an empty list when loading failed, and then no rule can be added.
    if (!shown || index < 0 || index >= shown->explanations.size() || index >= m_ruleStatuses.size() ||
        m_ruleStatuses[index].review != RuleStatus::Review::available || m_isSavingCards)
        co_return;
    // shown points into m_phase, which may change during the co_await, so the work goes on with a
    // copy.
    const CorrectionResult correction = *shown;
    // Shared with reviseLaterNote() and addToReviews(), so only one of the three saves cards at a
    // time. Each path on which the session survives must clear it, or later saves would be
    // ignored.
    m_isSavingCards = true;
    const auto recorder = m_recorder;
    QPointer self(this);
    const std::exception_ptr error =
        (co_await attempt(recorder.addToReviews(correction.explanations[index], correction))).error;
    if (!self)
        co_return;
    if (error) {
        reportCardFailure(error);
    } else {
        // The statuses come first, so the rule stops being offered once it is added. The pane is
        // then reloaded only if it still shows this rule.
        co_await reloadStatuses();
        if (self && m_detailIndex == index)
            co_await openDetail(index);
        // openDetail() suspends as well, so the session may have gone since the check above.
        if (!self)
            co_return;
    }
    m_isSavingCards = false;
}

QCoro::Task<> AssistSession::reviseLaterNote(int index) {
    const AssistResult* shownResult = m_phase.result();
    if (!shownResult || m_notesInReviews.contains(index) || m_isSavingCards)
        co_return;
    const AssistResult shown = *shownResult;
    // The rules of a correction are added through reviseLaterRule().
    if (std::holds_alternative<CorrectionResult>(shown.value))
        co_return;
    m_isSavingCards = true;
    const auto recorder = m_recorder;
    QPointer self(this);
    bool saved = false;
    std::exception_ptr error;
    try {
        if (const auto* translation = std::get_if<TranslationResult>(&shown.value)) {
            // An index outside the notes leaves saved false and ends in the same notice as a note
            // that gives no card.
            if (index >= 0 && index < translation->notes.size())
                saved = co_await recorder.addToReviews(index, *translation);
        } else {
            saved = co_await recorder.addToReviews(index, std::get<RephraseResult>(shown.value));
        }
    } catch (...) {
        // Kept rather than handled here, so that the session is checked before any member is
        // touched.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // Compared by value: if another result is shown by now, the same index would mark one of
        // its notes, or show a notice about the wrong text.
        reportCardFailure(error);
    } else if (const AssistResult* now = m_phase.result(); now && *now == shown) {
        if (saved) {
            // A changed copy goes through assign() so that the property signals; inserting into
            // the member directly would not.
            QSet<int> notes = m_notesInReviews;
            notes.insert(index);
            assign(m_notesInReviews, notes, &AssistSession::notesInReviewsChanged);
        } else {
            setNotice(
                std::holds_alternative<TranslationResult>(shown.value)
                    ? QStringLiteral(
                          "Pas de carte possible pour cette note : rien à y retrouver dans la traduction.")
                    : QStringLiteral("Pas de carte possible pour ce changement : rien à y retrouver dans la "
                                     "reformulation."));
        }
    }
    m_isSavingCards = false;
}

void AssistSession::reportCardFailure(std::exception_ptr error) {
    qCCritical(lcLearning, "Cards not added: %s", qUtf8Printable(describeError(error)));
    setNotice(progressNotSavedNotice());
}

// Sends only what the recorded completion lacks. If changes 1 and 2 were recorded and 1, 2 and 5
// are now accepted, only the explanation of 5 is sent. True also means there was nothing to send;
// false means the write failed.
QCoro::Task<bool> AssistSession::attachLateChanges(AssistResult result) {
    const auto* correction = std::get_if<CorrectionResult>(&result.value);
    if (!correction || !m_review || !m_recordedCorrectionID || !m_recordedItemIDs)
        co_return true;
    if (m_enrichToken) {
        if (const auto pending = m_awaitingCompletions.find(*m_enrichToken);
            pending != m_awaitingCompletions.end()) {
            // The recorded correction still waits for its explanations: they will cover every change
            // accepted by the time they arrive.
            pending->review = m_review;
            // These changes now travel with the waiting completion, so they count as recorded and
            // a later use doesn't send them again.
            m_recordedItemIDs = m_review->acceptedIDs();
            co_return true;
        }
    }
    QList<qint64> added;
    QList<Explanation> explanations;
    // An accepted change without an explanation is left out and not marked as recorded, so a later
    // use can still send it once it has one.
    for (const auto& item : m_review->items)
        if (item.decision == CorrectionReview::Decision::accepted && item.explanation &&
            !m_recordedItemIDs->contains(item.id)) {
            added.append(item.id);
            explanations.append(*item.explanation);
        }
    if (added.isEmpty())
        co_return true;
    // Marked before the co_await, so another use during the write doesn't send the same changes
    // twice. A failure takes the marks back below.
    for (qint64 id : added)
        m_recordedItemIDs->insert(id);
    const qint64 epoch = m_epoch;
    const QUuid completionID = *m_recordedCorrectionID;
    const auto recorder = m_recorder;
    QPointer self(this);
    // The correction is rebuilt with the same texts but only the new explanations, so those
    // already recorded are not sent again.
    const std::exception_ptr error =
        (co_await attempt(recorder.enrich(completionID,
                                          CorrectionResult(correction->original, correction->corrected,
                                                           correction->language, explanations),
                                          m_settings->learningPreferences())))
            .error;
    if (!error)
        co_return true;
    qCCritical(lcLearning, "Late changes not recorded: %s", qUtf8Printable(describeError(error)));
    // After a new request the set no longer belongs to this completion. Within the same one, only
    // the ids added by this call are removed, which keeps those marked by others meanwhile and
    // lets the next use retry.
    if (self && m_epoch == epoch) {
        if (m_recordedItemIDs)
            for (qint64 id : added)
                m_recordedItemIDs->remove(id);
        setNotice(progressNotSavedNotice());
    }
    co_return false;
}

} // namespace corvane
