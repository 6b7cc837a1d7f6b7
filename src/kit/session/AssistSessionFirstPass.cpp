// The first pass of a run and the publication of its drafts and result.
#include "kit/engine/WritingAssisting.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SessionTimer.h"
#include "kit/settings/AppSettings.h"

#include <QCoreApplication>
#include <QThread>

namespace corvane {

namespace {

// Everything the pass needs, copied when it starts, so later changes to the settings or the
// session do not affect a running request.
struct FirstPassRequest {
    WritingMode mode;
    QString text;
    AssistContext context;
    // Empty unless a direction is forced.
    std::optional<Language> from;
    Language to;
    Tone tone;
    RephraseStyle style;
};

// The assistant may report drafts from a worker thread; they are published on the session's thread.
QCoro::Task<> deliverDraft(std::function<void(AssistDraft)> publish, AssistDraft draft) {
    QCoreApplication* app = QCoreApplication::instance();
    // A draft from another thread is queued onto the application's thread. On that thread, or
    // without an application object, it is published directly.
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(
            app, [publish = std::move(publish), draft = std::move(draft)] { publish(draft); },
            Qt::QueuedConnection);
    else
        publish(std::move(draft));
    co_return;
}

// Turns the session's single publisher into the typed callback each assistant call expects, by
// wrapping the draft in an AssistDraft.
template <typename R> DraftCallback<R> draftSink(std::function<void(AssistDraft)> publish) {
    return [publish](R draft) { return deliverDraft(publish, AssistDraft{std::move(draft)}); };
}

// Holds the assistant, the request and the draft sink, never the session.
QCoro::Task<> runFirstPass(std::shared_ptr<WritingAssisting> assistant, std::shared_ptr<FirstPassJob> job,
                           FirstPassRequest request, std::function<void(AssistDraft)> publish) {
    const std::stop_token stop = job->stop.get_token();
    try {
        switch (request.mode) {
        case WritingMode::correct:
            job->result = AssistResult{co_await assistant->correct(request.text, request.context, stop,
                                                                   draftSink<CorrectionResult>(publish))};
            break;
        case WritingMode::translate:
            job->result = AssistResult{co_await assistant->translate(request.text, request.from, request.to,
                                                                     request.tone, request.context, stop,
                                                                     draftSink<TranslationResult>(publish))};
            break;
        case WritingMode::rephrase:
            job->result = AssistResult{co_await assistant->rephrase(
                request.text, request.style, request.context, stop, draftSink<RephraseResult>(publish))};
            break;
        }
    } catch (...) {
        // Cancellations and failures alike are kept in the job, because the task is detached and
        // its outcome is read from the job that startFirstPass returns.
        job->error = std::current_exception();
    }
}

} // namespace

std::shared_ptr<FirstPassJob> AssistSession::startFirstPass(const QString& text, qint64 id) {
    FirstPassRequest request{m_mode, text,   assistContext(), std::nullopt, m_settings->targetLanguage(),
                             m_tone, m_style};
    // A forced direction sets both languages and wins over the target override, which in turn wins
    // over the target from the settings.
    if (m_forcedDirection) {
        request.from = m_forcedDirection->first;
        request.to = m_forcedDirection->second;
    } else if (m_targetOverride) {
        request.to = *m_targetOverride;
    }
    auto job = std::make_shared<FirstPassJob>();
    // The run's id travels with each draft, so publishDraft can drop one that arrives after
    // another run has begun.
    auto publish = [self = QPointer(this), id](AssistDraft draft) {
        if (self)
            self->publishDraft(id, std::move(draft));
    };
    detach(job, runFirstPass(m_assistant, job, std::move(request), publish));
    return job;
}

void AssistSession::publishDraft(qint64 id, AssistDraft draft) {
    // A draft never replaces a published result, a failure or a closed session.
    if (!isCurrent(id) || !(m_phase.isLoading() || m_phase.isDrafting()))
        return;
    setPhase(Phase::drafting(std::move(draft)));
}

// Publishes a result. A correction first waits for the challenge decision and the rule statuses,
// and after each wait the run is checked again. Statuses, challenge and review are set before the
// phase, so the result appears with them in place.
QCoro::Task<> AssistSession::show(AssistResult result, qint64 id) {
    cancelTimers();
    setIsSlow(false);
    setRuleStatuses({});
    assign(m_notesInReviews, QSet<int>(), &AssistSession::notesInReviewsChanged);

    const auto* found = std::get_if<CorrectionResult>(&result.value);
    if (!found) {
        setPhase(Phase::result(result));
        startEnrichmentIfNeeded(result);
        if (m_intent == Intent::bookmark) {
            m_intent = Intent::standard;
            co_await addToReviews();
        }
        co_return;
    }
    const CorrectionResult correction = *found;
    QPointer self(this);
    // Decided once and then kept, so showing a result again does not restart or drop the
    // challenge.
    if (!m_isChallengeDecided) {
        const bool challenges = co_await decidesChallenge(correction, m_intent == Intent::standard);
        if (!self || !isCurrent(id))
            co_return;
        // Marked only after the check above, so a superseded run does not use up the decision.
        m_isChallengeDecided = true;
        setChallenge(challenges ? Challenge::preparing() : Challenge::off());
    }
    const QList<RuleStatus> statuses = co_await loadStatuses(correction);
    // Statuses of a superseded run would belong to a correction no longer shown.
    if (!self || !isCurrent(id))
        co_return;
    setRuleStatuses(statuses);
    // Starts the quiz at once if the correction already carries explanations, for instance one
    // completed by an earlier second pass.
    startChallenge(correction);
    // An existing review is kept, as a new one would lose the decisions already made. The sentence
    // format gets none.
    if (!m_review && format() != PanelFormat::sentence)
        setReview(CorrectionReview::make(correction));
    if (!correction.explanations.isEmpty() && m_review)
        setReview(m_review->attaching(correction.explanations));
    setPhase(Phase::result(result));
    startEnrichmentIfNeeded(result);
    // A preparing challenge with no second pass running would wait forever for explanations, so it
    // is turned off.
    if (m_challenge.isPreparing() && !m_isEnriching)
        setChallenge(Challenge::off());
    // Nothing was corrected, so the panel is set to close by itself after a delay.
    if (!correction.hasChanges())
        scheduleCleanTextClosing(id);
    if (m_intent == Intent::explain) {
        if (correction.explanations.isEmpty())
            co_return; // the second pass opens the pane when its explanations arrive
        m_intent = Intent::standard;
        co_await openDetail(0);
        if (!self)
            co_return;
    }
    if (m_intent == Intent::bookmark) {
        m_intent = Intent::standard;
        co_await addToReviews();
    }
}

// The timer holds the session weakly and carries the run's id, so a destroyed session or a newer
// run makes it do nothing.
void AssistSession::scheduleCleanTextClosing(qint64 id) {
    m_timerTokens.append(m_timer->schedule(cleanTextCloseAfter, [self = QPointer(this), id] {
        if (!self || !self->isCurrent(id))
            return;
        auto job = std::make_shared<SessionJob>();
        self->m_cleanTextTask = job;
        self->detach(job, self->closeCleanText(id));
    }));
}

// Checks again that the shown correction is the unchanged text of this run, since the display may
// have moved on after the timer was set.
QCoro::Task<> AssistSession::closeCleanText(qint64 id) {
    const CorrectionResult* correction = m_phase.correction();
    if (!isCurrent(id) || !correction || correction->hasChanges())
        co_return;
    const AssistResult result = *m_phase.result();
    QPointer self(this);
    const bool recorded = co_await recordOnce(result, Use::confirmed);
    // The session closes only if the confirmation was recorded and no other run began during the
    // wait, which would otherwise be closed in its place.
    if (self && recorded && isCurrent(id))
        close();
}

} // namespace corvane
