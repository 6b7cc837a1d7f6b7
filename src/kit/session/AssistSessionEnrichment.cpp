// The second pass: explanations of a correction, notes of a translation or rephrasing, merged when they
// arrive into the shown result, the cache, the per-change review, the challenge and a recorded use.
#include "kit/app/Log.h"
#include "kit/engine/WritingAssisting.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SessionErrors.h"
#include "kit/settings/AppSettings.h"

namespace corvane {

namespace {

// Passes under this key are the ones that can start the challenge or report missing explanations.
const QString correctKey = QStringLiteral("correct");

// True when the result already holds what a second pass would bring. The branch is chosen at
// compile time because corrections have explanations where the other results have notes.
bool carriesTeaching(const AssistResult& result) {
    return std::visit(
        [](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, CorrectionResult>)
                return !r.explanations.isEmpty();
            else
                return !r.notes.isEmpty();
        },
        result.value);
}

// Nothing when the assistant failed; a cancellation is silent.
QCoro::Task<std::optional<AssistResult>> enriched(std::shared_ptr<WritingAssisting> assistant,
                                                  AssistResult result, AssistContext context,
                                                  std::stop_token stop) {
    // Failures handled here become an empty result instead of leaving the coroutine, so
    // runEnrichment still reaches finishEnrichment and its bookkeeping is cleared.
    try {
        if (const auto* correction = std::get_if<CorrectionResult>(&result.value))
            co_return AssistResult{correction->with(co_await assistant->explain(*correction, context, stop))};
        if (const auto* translation = std::get_if<TranslationResult>(&result.value))
            co_return AssistResult{translation->with(co_await assistant->notes(*translation, context, stop))};
        const auto& rephrase = std::get<RephraseResult>(result.value);
        co_return AssistResult{rephrase.with(co_await assistant->notes(rephrase, context, stop))};
    } catch (const Cancelled&) {
        co_return std::nullopt;
    } catch (const CorvaneError& e) {
        qCCritical(lcSession, "Second pass failed: %s", qUtf8Printable(e.logDescription()));
        co_return std::nullopt;
    } catch (const std::exception& e) {
        qCCritical(lcSession, "Second pass failed: %s", e.what());
        co_return std::nullopt;
    }
}

} // namespace

void AssistSession::startEnrichmentIfNeeded(const AssistResult& result) {
    const QString key = cacheKey();
    // The session stops following the previous pass, but that pass is not stopped here: its result
    // can still be cached or completed into a recorded use.
    m_enrichToken.reset();
    setIsEnriching(false);
    // A preparing challenge needs explanations even when the setting turns them off, as does a run
    // with an explain or bookmark intent.
    const bool wanted = m_settings->explainsCorrections() || m_intent != Intent::standard ||
                        (m_mode == WritingMode::correct && m_challenge.isPreparing());
    if (!wanted || m_enrichedKeys.contains(key))
        return;
    if (const auto* correction = std::get_if<CorrectionResult>(&result.value);
        correction && !correction->hasChanges())
        return;
    if (carriesTeaching(result))
        return;
    // A pass for this key is already running, so the session follows it again instead of asking
    // the assistant twice.
    if (const QUuid running = m_runningKeys.value(key); !running.isNull()) {
        m_enrichToken = running;
        setIsEnriching(true);
        return;
    }
    const QUuid token = QUuid::createUuid();
    m_enrichToken = token;
    setIsEnriching(true);
    // The token and the job are registered before the coroutine is called, because it starts at
    // once and could finish before detach returns.
    m_runningKeys.insert(key, token);
    auto job = std::make_shared<SessionJob>();
    m_enrichTasks.insert(token, job);
    detach(job,
           runEnrichment(QPointer(this), m_assistant, job, result, assistContext(), key, token, m_epoch));
}

// Holds the assistant and the job itself and the session only weakly, so the session may be
// destroyed during the request; the outcome is then dropped.
QCoro::Task<> AssistSession::runEnrichment(QPointer<AssistSession> self,
                                           std::shared_ptr<WritingAssisting> assistant,
                                           std::shared_ptr<SessionJob> job, AssistResult result,
                                           AssistContext context, QString key, QUuid token,
                                           qint64 startedIn) {
    auto outcome =
        co_await enriched(std::move(assistant), std::move(result), std::move(context), job->stop.get_token());
    if (self)
        co_await self->finishEnrichment(std::move(outcome), key, token, startedIn);
}

// Applies the outcome in widening steps, each with its own condition: a recorded use waiting for
// this token, then the cache and challenge if the pass is current and the epoch unchanged, then
// the display if the session still follows this token.
QCoro::Task<> AssistSession::finishEnrichment(std::optional<AssistResult> result, QString key, QUuid token,
                                              qint64 startedIn) {
    QPointer self(this);
    // A newer pass may have taken the key. Its entry must then survive, and this older result must
    // not reach the cache.
    const bool isCurrentPass = m_runningKeys.value(key) == token;
    if (isCurrentPass)
        m_runningKeys.remove(key);

    // A recorded use gets its explanations whatever became of the session since.
    if (const auto pending = m_awaitingCompletions.constFind(token);
        pending != m_awaitingCompletions.constEnd()) {
        // Copied before the erase, which invalidates the iterator.
        const PendingCompletion completion = *pending;
        m_awaitingCompletions.erase(pending);
        if (const auto* correction = result ? std::get_if<CorrectionResult>(&result->value) : nullptr) {
            // The explanations are attached to the review saved with the use and the result is
            // composed from it, so the completed record keeps the user's decisions.
            const CorrectionResult late =
                completion.review ? completion.review->attaching(correction->explanations).result(*correction)
                                  : *correction;
            co_await attach(late, completion.id);
            if (!self)
                co_return;
        }
    }

    // The epoch is compared after the wait above, during which the session may have moved on.
    if (isCurrentPass && m_epoch == startedIn) {
        if (result) {
            m_cache.insert(key, *result);
            m_enrichedKeys.insert(key);
        }
        if (key == correctKey && m_challenge.isPreparing()) {
            if (const auto* correction = result ? std::get_if<CorrectionResult>(&result->value) : nullptr)
                startChallenge(*correction);
            // Still preparing means that the pass failed or brought no explanations. The challenge
            // is turned off, since nothing else from this pass would start it.
            if (m_challenge.isPreparing())
                setChallenge(Challenge::off());
        }
        if (m_enrichToken == token) {
            m_enrichToken.reset();
            setIsEnriching(false);
            // The user asked for explanations and none came, so the intent is cleared and a notice
            // shown. Otherwise the intent would linger into the next result.
            if (!result && m_intent == Intent::explain && key == correctKey) {
                m_intent = Intent::standard;
                setNotice(explanationsMissingNotice());
            }
            if (result && key == cacheKey() && m_phase.isResult()) {
                if (const auto* correction = std::get_if<CorrectionResult>(&result->value)) {
                    const QList<RuleStatus> statuses = co_await loadStatuses(*correction);
                    if (!self)
                        co_return;
                    // Loading the statuses suspends, so the run, the key and the phase are checked
                    // again before anything shown is changed.
                    if (m_epoch == startedIn && key == cacheKey() && m_phase.isResult()) {
                        setRuleStatuses(statuses);
                        // The review receives the explanations without losing its decisions, and
                        // before the phase publishes the enriched result.
                        if (m_review)
                            setReview(m_review->attaching(correction->explanations));
                        setPhase(Phase::result(*result));
                    }
                    // The first explanation opens only if the user has not opened one meanwhile.
                    if (m_intent == Intent::explain && !m_detailIndex) {
                        m_intent = Intent::standard;
                        co_await openDetail(0);
                        if (!self)
                            co_return;
                    }
                } else {
                    setPhase(Phase::result(*result));
                }
            }
        }
    }
    m_enrichTasks.remove(token);
}

} // namespace corvane
