// The rule pane: the status of each explained rule, and the history of the one the pane shows, following
// the current change of a per-change review.
#include "kit/app/Log.h"
#include "kit/learning/ProgressService.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SessionErrors.h"
#include "kit/settings/AppSettings.h"

namespace corvane {

// A failure is logged and becomes an empty list, so callers need no error path of their own. With
// no status to match an index, reviseLaterRule() then does nothing.
QCoro::Task<QList<RuleStatus>> AssistSession::loadStatuses(CorrectionResult correction) {
    const auto progress = m_progress;
    std::exception_ptr error;
    try {
        co_return co_await progress.ruleStatuses(std::move(correction), m_settings->learningPreferences(),
                                                 m_recordedCorrectionID);
    } catch (...) {
        error = std::current_exception();
    }
    qCCritical(lcLearning, "Rule statuses unavailable: %s", qUtf8Printable(describeError(error)));
    co_return QList<RuleStatus>();
}

QCoro::Task<> AssistSession::reloadStatuses() {
    const CorrectionResult* shown = m_phase.correction();
    if (!shown)
        co_return;
    const CorrectionResult correction = *shown;
    QPointer self(this);
    const QList<RuleStatus> statuses = co_await loadStatuses(correction);
    if (!self)
        co_return;
    // The statuses match the explanations by index, so they are published only if an equal
    // correction is still shown.
    if (const CorrectionResult* now = m_phase.correction(); now && *now == correction)
        setRuleStatuses(statuses);
}

// Closing is tested first, so an open pane can be closed even while a quiz locks opening it. With
// a review the pane opens on the rule of the current change, and stays closed if that change has
// none; otherwise it opens on the first rule.
QCoro::Task<> AssistSession::toggleDetail() {
    if (m_detailIndex) {
        closeDetail();
        co_return;
    }
    const CorrectionResult* correction = m_phase.correction();
    if (!correction || correction->explanations.isEmpty() || isChallengeLocking())
        co_return;
    if (m_review) {
        if (const auto rule = ruleOfChangeInFront(*correction))
            co_await openDetail(*rule);
        co_return;
    }
    co_await openDetail(0);
}

QCoro::Task<> AssistSession::openDetail(int index) {
    const CorrectionResult* correction = m_phase.correction();
    if (!correction || index < 0 || index >= correction->explanations.size())
        co_return;
    setDetailIndex(index);
    // Cleared before loading, so the previous rule's history or failure doesn't stand under the
    // new index during the wait.
    setRuleDetail(std::nullopt);
    setIsRuleDetailUnavailable(false);
    co_await loadDetail(index);
}

QCoro::Task<> AssistSession::loadDetail(int index) {
    const CorrectionResult* shown = m_phase.correction();
    // Checked here too, because followChangeInDetail() calls this without going through
    // openDetail().
    if (!shown || index < 0 || index >= shown->explanations.size())
        co_return;
    const CorrectionResult correction = *shown;
    const auto progress = m_progress;
    QPointer self(this);
    auto [detail, error] = co_await attempt(
        progress.ruleDetail(correction.explanations[index], correction.language, correction));
    if (!self)
        co_return;
    if (error)
        qCCritical(lcLearning, "Rule history unavailable: %s", qUtf8Printable(describeError(error)));
    // An answer that comes late is dropped. If rule 0 is loading when the pane moves to rule 2,
    // the answer for 0 finds index 2 and must not overwrite its history.
    if (m_detailIndex != index)
        co_return; // the pane moved on
    if (detail)
        setRuleDetail(detail);
    else
        setIsRuleDetailUnavailable(true);
}

void AssistSession::closeDetail() {
    setDetailIndex(std::nullopt);
    setRuleDetail(std::nullopt);
    setIsRuleDetailUnavailable(false);
}

QCoro::Task<> AssistSession::moveDetail(int offset) {
    const CorrectionResult* correction = m_phase.correction();
    if (!m_detailIndex || !correction)
        co_return;
    // During a review the pane has no position of its own: the review moves, and the pane follows
    // its current change.
    if (m_review) {
        setReview(m_review->moving(offset));
        followChangeInDetail();
        co_return;
    }
    const int count = correction->explanations.size();
    if (count < 2)
        co_return;
    // Wraps at both ends. The inner % can be negative in C++, hence the added count: with 3 rules,
    // going back from 0 gives -1, then 2, the last rule; going forward from 2 gives 0, then 3,
    // then 0.
    co_await openDetail(((*m_detailIndex + offset) % count + count) % count);
}

std::optional<int> AssistSession::ruleOfChangeInFront(const CorrectionResult& correction) const {
    if (!m_review)
        return std::nullopt;
    const auto& explanation = m_review->current().explanation;
    if (!explanation)
        return std::nullopt;
    // Matched by value, so if two explanations are equal the first one is chosen. No match gives
    // nullopt, not -1.
    const qsizetype index = correction.explanations.indexOf(*explanation);
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

// Does nothing while the pane is closed, so moving through the changes never opens it. A change
// without a rule closes it.
void AssistSession::followChangeInDetail() {
    const CorrectionResult* correction = m_phase.correction();
    if (!m_detailIndex || !m_review || !correction)
        return;
    const auto rule = ruleOfChangeInFront(*correction);
    if (!rule) {
        closeDetail();
        return;
    }
    // Two changes in a row may share a rule: its loaded history stays instead of being cleared and
    // fetched again.
    if (*rule == *m_detailIndex)
        return;
    setDetailIndex(*rule);
    setRuleDetail(std::nullopt);
    setIsRuleDetailUnavailable(false);
    // The review commands are plain functions and can't co_await, so the load runs as a detached
    // job. If the pane moves again before it ends, loadDetail() drops the answer.
    auto job = std::make_shared<SessionJob>();
    m_detailTask = job;
    detach(job, loadDetail(*rule));
}

} // namespace corvane
