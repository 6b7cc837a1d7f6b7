// Running the same selection again in another mode, tone, style or direction, and adding a shown result
// to the reviews.
#include "kit/learning/LearningRecorder.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SessionErrors.h"
#include "kit/telemetry/TelemetryReporting.h"

namespace corvane {

// Does nothing without a selection, for the mode already set, or while a result is being applied.
QCoro::Task<> AssistSession::switchMode(WritingMode mode) {
    if (!m_selection || mode == m_mode || m_isApplying)
        co_return;
    m_telemetry->record(TelemetryEvent::assistStarted(mode, TelemetryEvent::Entry::panel));
    setMode(mode);
    // The pane's index refers to the explanations of the correction shown until now, which the new
    // run replaces.
    closeDetail();
    const qint64 id = beginRun();
    co_await run(id);
}

QCoro::Task<> AssistSession::switchToNextMode() {
    co_await switchMode(nextCase(m_mode));
}

// The tone matters only when translating. Picking the current one starts no run, and the new one
// is set before the run begins.
QCoro::Task<> AssistSession::pickTone(Tone tone) {
    if (!m_selection || m_mode != WritingMode::translate || tone == m_tone || m_isApplying)
        co_return;
    assign(m_tone, tone, &AssistSession::toneChanged);
    const qint64 id = beginRun();
    co_await run(id);
}

QCoro::Task<> AssistSession::pickStyle(RephraseStyle style) {
    if (!m_selection || m_mode != WritingMode::rephrase || style == m_style || m_isApplying)
        co_return;
    assign(m_style, style, &AssistSession::styleChanged);
    const qint64 id = beginRun();
    co_await run(id);
}

QCoro::Task<> AssistSession::swapLanguages() {
    const AssistResult* shown = m_phase.result();
    const auto* translation = shown ? std::get_if<TranslationResult>(&shown->value) : nullptr;
    if (m_mode != WritingMode::translate || !translation || m_isApplying)
        co_return;
    // The pair is source then target, taken from the shown result: after a French to English
    // translation it holds English, French, and the run goes the other way.
    m_forcedDirection = std::pair(translation->targetLanguage, translation->sourceLanguage);
    const qint64 id = beginRun();
    co_await run(id);
}

// Runs once per shown result: a stored count blocks a second call, and m_isSavingCards blocks one
// made during the save.
QCoro::Task<> AssistSession::addToReviews() {
    if (!m_phase.isResult() || m_bookmarkedCount || m_isSavingCards)
        co_return;
    m_isSavingCards = true;
    // Taken before the wait so that isCurrent() can tell afterwards whether another run has begun.
    const qint64 id = m_runID;
    QPointer self(this);
    // Cards are made from explanations or notes: wait for the second pass the shown result waits for.
    if (m_enrichToken)
        if (const auto pass = m_enrichTasks.value(*m_enrichToken)) {
            co_await pass->done.wait();
            if (!self)
                co_return;
        }
    if (!isCurrent(id) || !m_phase.isResult()) {
        m_isSavingCards = false;
        co_return;
    }
    // Read after the wait, so that explanations the second pass has added to the phase are
    // included.
    const AssistResult result = *m_phase.result();
    // Changes without explanations give nothing to make cards from, so a notice is shown instead.
    // A correction without changes passes through.
    if (const auto* correction = std::get_if<CorrectionResult>(&result.value);
        correction && correction->hasChanges() && correction->explanations.isEmpty()) {
        setNotice(explanationsMissingNotice());
        m_isSavingCards = false;
        co_return;
    }
    const auto recorder = m_recorder;
    auto [saved, error] = co_await attempt(recorder.addToReviews(result));
    if (!self)
        co_return;
    if (error) {
        reportCardFailure(error);
    } else {
        assign(m_bookmarkedCount, saved, &AssistSession::bookmarkedCountChanged);
        // The new cards change what the rule pane may offer, so the statuses are loaded again
        // before another save is allowed.
        co_await reloadStatuses();
        if (!self)
            co_return;
    }
    m_isSavingCards = false;
}

} // namespace corvane
