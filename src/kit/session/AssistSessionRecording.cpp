// Recording a used result once per request and mode, with its reward, its telemetry event and the
// explanations that arrive after it.
#include "kit/app/Log.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SessionErrors.h"
#include "kit/settings/AppSettings.h"
#include "kit/telemetry/TelemetryReporting.h"

namespace corvane {

// The quiz state belongs to the session, not to the result, so the type is tested too: a
// translation or rephrase never counts as won.
bool AssistSession::isChallengeWon(const AssistResult& result) const {
    return std::holds_alternative<CorrectionResult>(result.value) && m_challenge.isWon();
}

// Gives true when the use is stored and false when writing failed. A failed first recording leaves
// m_rewardedModes untouched, so the next use of the same result tries again.
QCoro::Task<bool> AssistSession::recordOnce(AssistResult result, Use use) {
    const WritingMode mode = result.mode();
    // Keyed by the request as well as the mode: a use of a new request must not take the outcome of a
    // recording left running by the previous one.
    const RecordingKey key{m_epoch, mode};
    if (const auto running = m_recordings.find(key); running != m_recordings.end()) {
        // This copy of the shared pointer keeps the recording alive after the call that started it
        // has erased the map entry.
        const auto recording = running->second;
        co_await recording->done.wait();
        co_return recording->outcome;
    }
    // The mode was already rewarded for this request: no second reward, only the changes accepted
    // since are sent.
    if (m_rewardedModes.contains(mode))
        co_return co_await attachLateChanges(std::move(result));

    QPointer self(this);
    const auto recording = std::make_shared<Recording>();
    // Entered before the first co_await, so a second use arriving during the write finds it and
    // waits instead of recording twice.
    m_recordings[key] = recording;
    recording->outcome = co_await record(std::move(result), use);
    if (self)
        m_recordings.erase(key);
    // The outcome must be stored before this, since the waiting calls read it as soon as they
    // wake. Only the local pointer is used here, so they are released even if the session is gone.
    recording->done.set();
    co_return recording->outcome;
}

QCoro::Task<bool> AssistSession::record(AssistResult result, Use use) {
    QPointer self(this);
    // The key, epoch and review are taken before the first co_await: when the recorder answers,
    // the session may already hold another request, and these must still describe the one that was
    // used.
    const QString key = cacheKey();
    const qint64 epoch = m_epoch;
    const auto* correction = std::get_if<CorrectionResult>(&result.value);
    const std::optional<CorrectionReview> review = correction ? m_review : std::nullopt;
    const bool awaitsExplanations =
        correction && correction->hasChanges() && correction->explanations.isEmpty();
    // A close must not cancel the second pass whose explanations this use still waits for.
    std::optional<QUuid> protectedToken;
    if (awaitsExplanations && m_enrichToken) {
        protectedToken = m_enrichToken;
        m_protectedTokens.insert(*m_enrichToken);
    }

    // Held in the coroutine's own frame, so the recorder doesn't depend on the session's member
    // while the write is suspended.
    const auto recorder = m_recorder;
    auto [reward, error] =
        co_await attempt(recorder.record(result, isChallengeWon(result), m_settings->learningPreferences()));
    // With the session gone no member may be touched, but the caller still learns whether the
    // write succeeded.
    if (!self)
        co_return reward.has_value();
    if (error) {
        qCCritical(lcLearning, "Completion not recorded: %s", qUtf8Printable(describeError(error)));
        // The notice concerns the request that was used, so it is not shown over a newer one.
        if (m_epoch == epoch)
            setNotice(progressNotSavedNotice());
        if (protectedToken)
            m_protectedTokens.remove(*protectedToken);
        co_return false;
    }

    assign(m_reward, reward, &AssistSession::rewardChanged);
    // The reward property signals only when its value changes. The serial goes up for each
    // recorded use, so two equal rewards in a row can still be told apart.
    ++m_rewardSerial;
    Q_EMIT rewardSerialChanged();
    m_telemetry->record(TelemetryEvent::assistUsed(summary(result, use)));
    // m_rewardedModes holds modes without their request. Adding one for an old epoch would make
    // the first use of the new request look already rewarded, and it would go unrecorded.
    if (m_epoch == epoch) {
        m_rewardedModes.insert(result.mode());
        setNotice(std::nullopt);
        if (correction) {
            // attachLateChanges() needs both values: the completion to extend, and the changes it
            // already covers. Without a review the set is empty rather than absent.
            m_recordedCorrectionID = reward->completionID;
            m_recordedItemIDs = review ? review->acceptedIDs() : QSet<qint64>();
        }
    }
    if (awaitsExplanations) {
        const PendingCompletion pending{reward->completionID, review};
        // Looked up with the key taken at the start, since cacheKey() may now describe another
        // request.
        const auto cached = m_cache.constFind(key);
        const auto* finished =
            cached != m_cache.constEnd() ? std::get_if<CorrectionResult>(&cached->value) : nullptr;
        if (m_epoch == epoch && finished && !finished->explanations.isEmpty()) {
            // The second pass ended while the recorder wrote.
            const CorrectionResult late =
                review ? review->attaching(finished->explanations).result(*finished) : *finished;
            co_await attach(late, pending.id);
            if (!self)
                co_return true;
        } else if (protectedToken && m_enrichTasks.contains(*protectedToken)) {
            m_awaitingCompletions.insert(*protectedToken, pending);
        }
    }
    // Released only once the completion is attached or left waiting, so the pass stays protected
    // through the whole handover.
    if (protectedToken)
        m_protectedTokens.remove(*protectedToken);
    co_return true;
}

TelemetryEvent::AssistSummary AssistSession::summary(const AssistResult& result, Use use) const {
    TelemetryEvent::AssistSummary summary;
    summary.mode = result.mode();
    summary.use = use;
    summary.format = panelFormatOf(result.inputText());
    if (const auto* correction = std::get_if<CorrectionResult>(&result.value)) {
        summary.language = correction->language;
        summary.changes = correction->correctionCount();
        summary.isChallenge = !m_challenge.isOff();
    } else if (const auto* translation = std::get_if<TranslationResult>(&result.value)) {
        summary.language = translation->sourceLanguage;
        summary.target = translation->targetLanguage;
    } else {
        // What is neither a correction nor a translation must be a rephrase: std::get throws on
        // any other type.
        summary.language = std::get<RephraseResult>(result.value).language;
    }
    return summary;
}

// A failure is only logged, because the use itself is already recorded and rewarded. No member is
// read after the co_await, so no check that the session still exists is needed here.
QCoro::Task<> AssistSession::attach(CorrectionResult correction, QUuid completionID) {
    const auto recorder = m_recorder;
    const std::exception_ptr error = (co_await attempt(recorder.enrich(completionID, std::move(correction),
                                                                       m_settings->learningPreferences())))
                                         .error;
    if (error)
        qCCritical(lcLearning, "Late explanations not recorded: %s", qUtf8Printable(describeError(error)));
}

} // namespace corvane
