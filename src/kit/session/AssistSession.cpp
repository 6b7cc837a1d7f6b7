/*
 * Takes an assist request from its entry to a shown result or a failure. An entry captures or
 * adopts the text, beginRun() issues a run id, and run() answers from the cache or waits for the
 * first pass before calling show() or fail(). After a wait, begin() and run() compare their id
 * with the current one, so an overtaken request publishes nothing. reset() goes through close() to
 * clear the ground for a new request, while retry() keeps the selection and reruns it. Bursts of
 * property signals reach observers as one queued changed().
 */
#include "kit/session/AssistSession.h"

#include "kit/app/Log.h"
#include "kit/engine/WritingAssisting.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ProgressService.h"
#include "kit/session/SelectionService.h"
#include "kit/session/SessionErrors.h"
#include "kit/session/SessionTimer.h"
#include "kit/settings/AppSettings.h"
#include "kit/telemetry/TelemetryReporting.h"

#include <QMetaMethod>

namespace corvane {

AssistSession::AssistSession(std::shared_ptr<WritingAssisting> assistant,
                             std::shared_ptr<SelectionService> selections, LearningRecorder recorder,
                             ProgressService progress, AppSettings* settings,
                             std::shared_ptr<SessionTimer> timer,
                             std::shared_ptr<TelemetryReporting> telemetry, QObject* parent)
    : QObject(parent), m_assistant(std::move(assistant)), m_selections(std::move(selections)),
      m_recorder(std::move(recorder)), m_progress(std::move(progress)), m_settings(settings),
      m_timer(std::move(timer)), m_telemetry(std::move(telemetry)) {
    // Every property signal feeds the one coalesced change signal.
    const QMetaObject& meta = staticMetaObject;
    const int changedIndex = meta.indexOfSignal("changed()");
    // Starting at methodOffset() leaves out the signals inherited from QObject. changed() is
    // skipped because it would otherwise trigger itself without end. A new property signal is
    // picked up by itself as long as it has no parameters, and noteChange() must stay a slot to be
    // found by name.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal && i != changedIndex && method.parameterCount() == 0)
            connect(this, method, this, meta.method(meta.indexOfMethod("noteChange()")));
    }
}

void AssistSession::noteChange() {
    if (m_isChangePending)
        return;
    m_isChangePending = true;
    // Three setters called in one turn of the event loop give a single changed(), sent after all
    // three values are in place. With this as the context, the queued call is dropped if the
    // session is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the signal, so a change made by an observer of changed()
            // queues another notification instead of being lost.
            m_isChangePending = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

// Releasing the session cancels nothing: its background work holds it weakly and ends without effect.
AssistSession::~AssistSession() = default;

// Corrections share one key, translations have one per tone and direction, and rephrasings one per
// style. The selected text is not part of the key, so the cache is valid for one selection only
// and close() must empty it.
QString AssistSession::cacheKey() const {
    switch (m_mode) {
    case WritingMode::correct:
        return QStringLiteral("correct");
    case WritingMode::translate: {
        const QString direction = m_forcedDirection ? rawValue(m_forcedDirection->first) + QLatin1Char('>') +
                                                          rawValue(m_forcedDirection->second)
                                                    : QStringLiteral("auto");
        return QStringLiteral("translate|") + rawValue(m_tone) + QLatin1Char('|') + direction;
    }
    case WritingMode::rephrase:
        return QStringLiteral("rephrase|") + rawValue(m_style);
    }
    return {};
}

AssistContext AssistSession::assistContext() const { return m_settings->assistContext(); }

void AssistSession::detach(std::shared_ptr<SessionJob> job, QCoro::Task<> body) {
    // Runs the body to its end and marks the job done; a coroutine nobody awaits must swallow everything.
    auto watch = [](std::shared_ptr<SessionJob> job, QCoro::Task<> body) -> QCoro::Task<> {
        try {
            co_await body;
        } catch (const std::exception& e) {
            qCCritical(lcSession, "Background step failed: %s", e.what());
        } catch (...) {
            qCCritical(lcSession, "Background step failed");
        }
        // This is reached after an exception too; otherwise waitForEnrichment() would wait forever
        // on a failed job.
        job->done.set();
    };
    // The job and the body are parameters, so they live in the coroutine frame after this function
    // and its lambda are gone.
    watch(std::move(job), std::move(body));
}

// Entries -------------------------------------------------------------------------------------------------

QCoro::Task<> AssistSession::start(WritingMode mode) {
    co_await begin(mode, Intent::standard, std::nullopt, TelemetryEvent::Entry::shortcut);
}

QCoro::Task<> AssistSession::perform(QuickCommand command) {
    using K = QuickCommand::Kind;
    constexpr auto entry = TelemetryEvent::Entry::contextMenu;
    switch (command.kind) {
    case K::translate:
        co_await begin(WritingMode::translate, Intent::standard, command.language, entry);
        break;
    case K::correct:
        co_await begin(WritingMode::correct, Intent::standard, std::nullopt, entry);
        break;
    case K::rephrase:
        co_await begin(WritingMode::rephrase, Intent::standard, std::nullopt, entry);
        break;
    // Explaining mistakes and adding to reviews are both ordinary correction runs; only the intent
    // stored by begin() sets them apart.
    case K::explainMistakes:
        co_await begin(WritingMode::correct, Intent::explain, std::nullopt, entry);
        break;
    case K::addToReviews:
        co_await begin(WritingMode::correct, Intent::bookmark, std::nullopt, entry);
        break;
    }
}

QCoro::Task<> AssistSession::start(WritingMode mode, QString text) {
    // No request starts while m_isApplying is set, because reset() would clear the selection and
    // the phase during the apply.
    if (m_isApplying)
        co_return;
    m_telemetry->record(TelemetryEvent::assistStarted(mode, TelemetryEvent::Entry::services));
    // The reset comes before the selection is set, since close() clears it along with the cache.
    reset();
    setMode(mode);
    setSelection(m_selections->adopt(text));
    const qint64 id = beginRun();
    co_await run(id);
}

QCoro::Task<> AssistSession::begin(WritingMode mode, Intent intent, std::optional<Language> target,
                                   TelemetryEvent::Entry entry) {
    if (m_isApplying)
        co_return;
    m_telemetry->record(TelemetryEvent::assistStarted(mode, entry));
    QPointer self(this);
    const auto selections = m_selections;
    auto capturing = [&] {
        return attempt(
            selections->capture(m_settings->takesSentenceUnderCursor(), m_settings->ignoresSecureFields()));
    };
    // Asked again while our panel in front shows a result: the host's selection is read before that result
    // is dropped, and a capture that finds nothing there leaves it shown instead of failing.
    std::optional<Attempt<CapturedSelection>> overResult;
    if (m_phase.isResult() && selections->isOwnWindowInFront()) {
        // The run id does not move during this capture unless another run or a close happens, so a
        // different value afterwards means the shown result is no longer the one asked about.
        const qint64 shown = m_runID;
        overResult = co_await capturing();
        if (!self || m_runID != shown || m_isApplying)
            co_return; // something else took over the panel meanwhile
        // Only an empty selection leaves the result in place; other capture errors continue below
        // and end in fail().
        if (isError(overResult->error, CorvaneError::Kind::emptySelection)) {
            qCDebug(lcSession, "Nothing selected behind the panel: the shown result stays");
            co_return;
        }
    }
    // Intent and target are set after the reset, because close() puts both back to their defaults.
    reset();
    setMode(mode);
    m_intent = intent;
    m_targetOverride = target;
    setPhase(Phase::loading());
    const qint64 id = beginRun();

    // A capture already made over the shown result is used as it is, so the host is not read a
    // second time after the reset.
    auto [captured, error] = overResult ? std::move(*overResult) : co_await capturing();
    if (!self || !isCurrent(id))
        co_return; // a newer request owns the panel; its capture is what counts
    if (error) {
        fail(error);
        co_return;
    }
    // The exclusion can only be tested here, as the app's bundle ID arrives with the capture.
    if (m_settings->isExcluded(captured->bundleID)) {
        fail(std::make_exception_ptr(
            CorvaneError::excludedApp(captured->appName.value_or(QStringLiteral("cette app")))));
        co_return;
    }
    setSelection(captured);
    co_await run(id);
}

QCoro::Task<> AssistSession::run(qint64 id) {
    if (!m_selection)
        co_return;
    setNotice(std::nullopt);
    assign(m_bookmarkedCount, std::optional<qint64>(), &AssistSession::bookmarkedCountChanged);
    // A cached result skips the loading phase, the slow timer and the first pass. show() takes its
    // result by value, so it does not depend on the cache entry while suspended.
    if (const auto cached = m_cache.constFind(cacheKey()); cached != m_cache.constEnd()) {
        co_await show(*cached, id);
        co_return;
    }
    setPhase(Phase::loading());
    startLoadingTimers(id);

    // Key and epoch are taken before the wait, since mode, tone or style may change during it. If
    // the epoch was 4 and a newer run starts, it is still 4 and the result is cached under its own
    // key; after a close it is 5 and the result is dropped.
    const QString key = cacheKey();
    const qint64 epoch = m_epoch;
    const auto job = startFirstPass(m_selection->text, id);
    // The local job keeps the pass alive for this coroutine, because beginRun() and close() may
    // reset m_firstPass during the wait.
    m_firstPass = job;
    QPointer self(this);
    co_await job->done.wait();
    if (!self)
        co_return;
    if (job->result) {
        // A newer run of the same selection still gets the result cached; a closed session does not.
        if (m_epoch == epoch)
            m_cache.insert(key, *job->result);
        if (isCurrent(id))
            co_await show(*job->result, id);
    } else if (isCurrent(id)) {
        fail(job->error);
    }
}

void AssistSession::startLoadingTimers(qint64 id) {
    setIsSlow(false);
    // The callback checks both the session and the run id, so a timer that fires late cannot mark
    // a newer run as slow.
    m_timerTokens.append(m_timer->schedule(slowAfter, [self = QPointer(this), id] {
        if (self && self->isCurrent(id))
            self->setIsSlow(true);
    }));
}

// Ends the run in the failed phase. The error must not be null, because std::rethrow_exception
// requires a real exception.
void AssistSession::fail(std::exception_ptr error) {
    cancelTimers();
    setIsSlow(false);
    std::optional<CorvaneError> failure;
    try {
        // Rethrowing is how the type is recovered from the pointer. A CorvaneError keeps its own
        // kind, and anything else becomes a generation failure.
        std::rethrow_exception(error);
    } catch (const CorvaneError& e) {
        failure = e;
    } catch (const std::exception& e) {
        failure = CorvaneError::generationFailed(QString::fromUtf8(e.what()));
    } catch (...) {
        failure = CorvaneError::generationFailed(QStringLiteral("unknown error"));
    }
    const QString logged = failure->reason().value_or(QString::fromLatin1(kindName(failure->kind())));
    qCCritical(lcSession, "Run failed: %s", qUtf8Printable(logged));
    m_telemetry->record(TelemetryEvent::assistFailed(m_mode, telemetryReason(*failure)));
    setPhase(Phase::failed(*failure));
}

qint64 AssistSession::beginRun() {
    // The id is raised before anything is cancelled, so a step woken by a cancel already finds
    // itself out of date. The epoch is left alone: the selection is the same and its cache stays
    // valid.
    ++m_runID;
    cancelTimers();
    if (m_firstPass) {
        m_firstPass->cancel();
        m_firstPass.reset();
    }
    if (m_cleanTextTask) {
        m_cleanTextTask->cancel();
        m_cleanTextTask.reset();
    }
    return m_runID;
}

void AssistSession::cancelTimers() {
    // The member is emptied first, so the loop runs over a private list that a cancel cannot
    // change.
    const auto tokens = std::exchange(m_timerTokens, {});
    for (const auto& token : tokens)
        token->cancel();
}

// Tone, style and rewarded modes survive a plain close(); they return to their defaults only for a
// new request. The mode is not touched, so callers set it afterwards.
void AssistSession::reset() {
    close();
    m_rewardedModes.clear();
    assign(m_tone, Tone::natural, &AssistSession::toneChanged);
    assign(m_style, RephraseStyle::professional, &AssistSession::styleChanged);
}

void AssistSession::close() {
    cancelTimers();
    if (m_firstPass) {
        m_firstPass->cancel();
        m_firstPass.reset();
    }
    m_cleanTextTask.reset(); // the clean-text close ends by closing: it must not be cancelled here
    ++m_runID;
    ++m_epoch;
    // A second pass that a completion still waits for, or that is protected, runs on after the
    // close; the others are cancelled. The jobs stay in the table, where waitForEnrichment() can
    // still find them.
    for (auto it = m_enrichTasks.cbegin(); it != m_enrichTasks.cend(); ++it)
        if (!m_awaitingCompletions.contains(it.key()) && !m_protectedTokens.contains(it.key()))
            it.value()->cancel();
    assign(m_hasReplaced, false, &AssistSession::hasReplacedChanged);
    m_recordedCorrectionID.reset();
    m_recordedItemIDs.reset();
    m_enrichToken.reset();
    setIsEnriching(false);
    m_enrichedKeys.clear();
    m_runningKeys.clear();
    // The phase turns idle before the selection goes, so observers of selectionChanged do not meet
    // a result without its selection.
    setPhase(Phase::idle());
    setSelection(std::nullopt);
    m_cache.clear();
    setIsSlow(false);
    closeDetail();
    setChallenge(Challenge::off());
    m_isChallengeDecided = false;
    m_composed.reset();
    setRuleStatuses({});
    assign(m_notesInReviews, QSet<int>(), &AssistSession::notesInReviewsChanged);
    setReview(std::nullopt);
    setNotice(std::nullopt);
    assign(m_bookmarkedCount, std::optional<qint64>(), &AssistSession::bookmarkedCountChanged);
    m_forcedDirection.reset();
    m_targetOverride.reset();
    m_intent = Intent::standard;
}

QCoro::Task<> AssistSession::retry() {
    if (!m_selection || m_isApplying)
        co_return;
    const QString key = cacheKey();
    // Without this removal run() would find the old result in the cache and show it again. Results
    // cached for other modes, tones or styles are kept.
    m_cache.remove(key);
    m_enrichedKeys.remove(key);
    // take() gives a null id when no second pass runs for this key. A running pass is cancelled
    // unless a completion is waiting for its outcome.
    if (const auto running = m_runningKeys.take(key); !running.isNull()) {
        if (!m_awaitingCompletions.contains(running))
            if (const auto task = m_enrichTasks.value(running))
                task->cancel();
    }
    m_enrichToken.reset();
    m_recordedItemIDs.reset();
    setIsEnriching(false);
    closeDetail();
    // Review and challenge belong to the correction, so retrying a translation or a rephrasing
    // leaves them as they are.
    if (m_mode == WritingMode::correct) {
        setReview(std::nullopt);
        setChallenge(Challenge::off());
        m_isChallengeDecided = false;
    }
    const qint64 id = beginRun();
    co_await run(id);
}

void AssistSession::dismiss() {
    if (!m_isApplying)
        close();
}

QCoro::Task<> AssistSession::waitForEnrichment() {
    QPointer self(this);
    // The table is read afresh on each round because it can change during a wait. Finished jobs
    // are removed here, and self is tested before any member is touched again.
    while (self && !m_enrichTasks.isEmpty()) {
        // This copy of the shared pointer keeps the job alive even if its table entry goes away
        // during the wait.
        const auto job = m_enrichTasks.begin().value();
        if (job->isDone()) {
            m_enrichTasks.erase(m_enrichTasks.begin());
            continue;
        }
        co_await job->done.wait();
    }
    if (self && m_cleanTextTask && !m_cleanTextTask->isDone()) {
        const auto job = m_cleanTextTask;
        co_await job->done.wait();
    }
    if (self && m_detailTask && !m_detailTask->isDone()) {
        const auto job = m_detailTask;
        co_await job->done.wait();
    }
}

} // namespace corvane
