#pragma once

#include "kit/diff/ReplacementPlan.h"
#include "kit/engine/AssistContext.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ProgressService.h"
#include "kit/learning/Reward.h"
#include "kit/learning/RuleStatus.h"
#include "kit/models/PanelFormat.h"
#include "kit/models/QuickCommand.h"
#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"
#include "kit/session/AssistSessionState.h"
#include "kit/session/CapturedSelection.h"
#include "kit/session/SessionJob.h"
#include "kit/telemetry/TelemetryEvent.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace corvane {

class AppSettings;
class SelectionService;
class SessionTimer;
class SessionTimerToken;
class TelemetryReporting;
class WritingAssisting;

// The state machine of one assist request, without a user interface: capture, first pass with drafts,
// result, second pass (explanations or notes), challenge, rule pane, per-change review, accept, replace or
// copy, and the recording of the use. The panel observes it and calls its operations.
//
// Threads: a QObject of the GUI thread; every operation and every change of state happens there, without
// locks. Asynchronous steps are coroutines resumed on the GUI thread. Two counters make late results
// harmless: the run id (raised by every run and every close) keeps a superseded step from publishing, and
// the epoch (raised by every close) keeps a pass that outlived its selection from filling the cache.
// Background work holds the session weakly: once the session is destroyed it resumes without effect.
//
// Split over several sources along its concerns: AssistSession.cpp (run lifecycle), AssistSessionFirstPass,
// AssistSessionEnrichment, AssistSessionAccept, AssistSessionSwitching, AssistSessionRecording,
// AssistSessionChallenge, AssistSessionRules, AssistSessionReview, AssistSessionPresentation.
class AssistSession : public QObject {
    Q_OBJECT

public:
    using Phase = SessionPhase;
    using Challenge = SessionChallenge;
    using Banner = SessionBanner;
    using Intent = SessionIntent;
    using Use = TelemetryEvent::Use;

    // A write-back that has not answered after this long is given up and the text copied instead.
    static constexpr double replaceTimeout = 5.0;
    static constexpr double slowAfter = 4.0;
    static constexpr double cleanTextCloseAfter = 2.0;

    AssistSession(std::shared_ptr<WritingAssisting> assistant, std::shared_ptr<SelectionService> selections,
                  LearningRecorder recorder, ProgressService progress, AppSettings* settings,
                  std::shared_ptr<SessionTimer> timer, std::shared_ptr<TelemetryReporting> telemetry,
                  QObject* parent = nullptr);
    ~AssistSession() override;

    // Observable state; each property signals only when its value really changes.
    const Phase& phase() const { return m_phase; }
    WritingMode mode() const { return m_mode; }
    Tone tone() const { return m_tone; }
    RephraseStyle style() const { return m_style; }
    const std::optional<CapturedSelection>& selection() const { return m_selection; }
    bool isSlow() const { return m_isSlow; }
    bool isEnriching() const { return m_isEnriching; }
    std::optional<int> detailIndex() const { return m_detailIndex; }
    const std::optional<RuleDetail>& ruleDetail() const { return m_ruleDetail; }
    bool isRuleDetailUnavailable() const { return m_isRuleDetailUnavailable; }
    const Challenge& challenge() const { return m_challenge; }
    const QList<RuleStatus>& ruleStatuses() const { return m_ruleStatuses; }
    const QSet<int>& notesInReviews() const { return m_notesInReviews; }
    const std::optional<CorrectionReview>& review() const { return m_review; }
    const std::optional<QString>& notice() const { return m_notice; }
    std::optional<qint64> bookmarkedCount() const { return m_bookmarkedCount; }
    const std::optional<Reward>& reward() const { return m_reward; }
    qint64 rewardSerial() const { return m_rewardSerial; }
    const std::optional<ReplacementScene>& replacementScene() const { return m_replacementScene; }
    qint64 replacementSerial() const { return m_replacementSerial; }
    bool hasReplaced() const { return m_hasReplaced; }

    // Derived presentation state, computed on every read but the format, which follows the selection.
    PanelFormat format() const { return m_format; }
    std::optional<AssistResult> shownResult() const;
    std::optional<AssistResult> result() const;
    bool isActive() const { return !m_phase.isIdle(); }
    bool isDrafting() const { return m_phase.isDrafting(); }
    QStringList pillWords() const;
    QString pillSpokenLabel() const;
    std::optional<QString> statusLabel() const;
    bool isChallengeLocking() const;
    std::optional<Banner> banner() const;
    bool canReviseLater() const;
    bool canReplace() const;
    // What a use would record now: the shown result of the current mode, or under a per-change review the
    // correction of the accepted changes.
    std::optional<AssistResult> recordable() const;
    std::optional<qint64> pendingXP() const;
    // Names the result the current mode, tone, style and direction would produce.
    QString cacheKey() const;

    // Entries. Each returns once its run has shown its result or failed, or at once when it does nothing.
    QCoro::Task<> start(WritingMode mode);
    QCoro::Task<> perform(QuickCommand command);
    QCoro::Task<> start(WritingMode mode, QString text);
    QCoro::Task<> retry();
    void dismiss();
    // Returns once the background work (second passes, clean-text close, rule history) has ended.
    QCoro::Task<> waitForEnrichment();

    // Using the result.
    QCoro::Task<> accept();
    QCoro::Task<> copy();

    // Switching.
    QCoro::Task<> switchMode(WritingMode mode);
    QCoro::Task<> switchToNextMode();
    QCoro::Task<> pickTone(Tone tone);
    QCoro::Task<> pickStyle(RephraseStyle style);
    QCoro::Task<> swapLanguages();
    QCoro::Task<> addToReviews();

    // Challenge.
    // The generator that shuffles a quiz's options; the process's global one unless set (a fixed seed
    // gives the same quiz every time, for still pictures).
    void setChallengeShuffle(std::shared_ptr<QRandomGenerator> generator) {
        m_shuffle = std::move(generator);
    }
    void pickChallengeOption(qint64 option);
    void revealChallenge();

    // Rule pane.
    QCoro::Task<> toggleDetail();
    QCoro::Task<> openDetail(int index);
    void closeDetail();
    QCoro::Task<> moveDetail(int offset);
    QCoro::Task<> reloadStatuses();

    // Per-change review and revise later.
    void acceptChange();
    void ignoreChange();
    void selectChange(qint64 index);
    void moveChange(qint64 offset);
    void acceptAllChanges();
    QCoro::Task<> reviseLaterRule(int index);
    QCoro::Task<> reviseLaterNote(int index);

Q_SIGNALS:
    // Once per turn of the event loop after any of the changes below, derived values included: what views
    // follow instead of the single properties.
    void changed();

    void phaseChanged();
    void modeChanged();
    void toneChanged();
    void styleChanged();
    void selectionChanged();
    void isSlowChanged();
    void isEnrichingChanged();
    void detailIndexChanged();
    void ruleDetailChanged();
    void isRuleDetailUnavailableChanged();
    void challengeChanged();
    void ruleStatusesChanged();
    void notesInReviewsChanged();
    void reviewChanged();
    void noticeChanged();
    void bookmarkedCountChanged();
    void rewardChanged();
    void rewardSerialChanged();
    void replacementSceneChanged();
    void replacementSerialChanged();
    void hasReplacedChanged();

private Q_SLOTS:
    void noteChange();

private:
    // The departure of the replacement animation, measured before the host text changes.
    struct Departure {
        QList<ReplacementChange> changes;
        QList<std::optional<QRectF>> frames;
    };
    // One once-per-mode recording in flight; later uses of the same request and mode wait for its outcome.
    struct Recording {
        AsyncEvent done;
        bool outcome = false;
    };
    using RecordingKey = std::pair<qint64, WritingMode>; // close epoch, mode
    struct Composed {
        CorrectionReview review;
        CorrectionResult source;
        CorrectionResult result;
        // The XP of `result`, with whether a won challenge doubled it: counting its changes runs a word diff.
        std::optional<std::pair<bool, qint64>> xp;
    };
    // The shown correction with the review's decisions applied; nothing without a review.
    const Composed* composed() const;

    template <typename T> void assign(T& field, const T& value, void (AssistSession::*changed)());
    void setPhase(const Phase& value) { assign(m_phase, value, &AssistSession::phaseChanged); }
    void setNotice(const std::optional<QString>& value) {
        assign(m_notice, value, &AssistSession::noticeChanged);
    }
    void setChallenge(const Challenge& value) {
        assign(m_challenge, value, &AssistSession::challengeChanged);
    }
    void setReview(const std::optional<CorrectionReview>& value) {
        assign(m_review, value, &AssistSession::reviewChanged);
    }
    void setIsSlow(bool value) { assign(m_isSlow, value, &AssistSession::isSlowChanged); }
    void setIsEnriching(bool value) { assign(m_isEnriching, value, &AssistSession::isEnrichingChanged); }
    void setRuleStatuses(const QList<RuleStatus>& value) {
        assign(m_ruleStatuses, value, &AssistSession::ruleStatusesChanged);
    }
    void setMode(WritingMode value) { assign(m_mode, value, &AssistSession::modeChanged); }
    void setSelection(const std::optional<CapturedSelection>& value) {
        assign(m_selection, value, &AssistSession::selectionChanged);
        m_format = m_selection ? panelFormatOf(m_selection->text) : PanelFormat::sentence;
    }

    // Run lifecycle (AssistSession.cpp).
    QCoro::Task<> begin(WritingMode mode, Intent intent, std::optional<Language> target,
                        TelemetryEvent::Entry entry);
    QCoro::Task<> run(qint64 id);
    void startLoadingTimers(qint64 id);
    void fail(std::exception_ptr error);
    qint64 beginRun();
    void cancelTimers();
    void reset();
    void close();
    bool isCurrent(qint64 id) const { return m_runID == id; }
    AssistContext assistContext() const;

    // First pass (AssistSessionFirstPass.cpp).
    std::shared_ptr<FirstPassJob> startFirstPass(const QString& text, qint64 id);
    void publishDraft(qint64 id, AssistDraft draft);
    QCoro::Task<> show(AssistResult result, qint64 id);
    void scheduleCleanTextClosing(qint64 id);
    QCoro::Task<> closeCleanText(qint64 id);

    // Second pass (AssistSessionEnrichment.cpp).
    void startEnrichmentIfNeeded(const AssistResult& result);
    static QCoro::Task<> runEnrichment(QPointer<AssistSession> self,
                                       std::shared_ptr<WritingAssisting> assistant,
                                       std::shared_ptr<SessionJob> job, AssistResult result,
                                       AssistContext context, QString key, QUuid token, qint64 startedIn);
    QCoro::Task<> finishEnrichment(std::optional<AssistResult> result, QString key, QUuid token,
                                   qint64 startedIn);

    // Accept, replace and copy (AssistSessionAccept.cpp).
    QCoro::Task<> apply(AssistResult result);
    QCoro::Task<std::optional<QString>> writeBack(CapturedSelection selection, QString text);
    std::optional<Departure> departure(const CapturedSelection& selection, const QString& text) const;
    void publishScene(const Departure& departure, const CapturedSelection& selection);

    // Recording (AssistSessionRecording.cpp).
    QCoro::Task<bool> recordOnce(AssistResult result, Use use);
    QCoro::Task<bool> record(AssistResult result, Use use);
    TelemetryEvent::AssistSummary summary(const AssistResult& result, Use use) const;
    QCoro::Task<> attach(CorrectionResult correction, QUuid completionID);
    bool isChallengeWon(const AssistResult& result) const;

    // Challenge (AssistSessionChallenge.cpp).
    QCoro::Task<bool> decidesChallenge(CorrectionResult correction, bool isPlainRun);
    void startChallenge(const CorrectionResult& correction);

    // Rule pane (AssistSessionRules.cpp).
    QCoro::Task<QList<RuleStatus>> loadStatuses(CorrectionResult correction);
    QCoro::Task<> loadDetail(int index);
    void followChangeInDetail();
    std::optional<int> ruleOfChangeInFront(const CorrectionResult& correction) const;
    void setDetailIndex(std::optional<int> value) {
        assign(m_detailIndex, value, &AssistSession::detailIndexChanged);
    }
    void setRuleDetail(const std::optional<RuleDetail>& value) {
        assign(m_ruleDetail, value, &AssistSession::ruleDetailChanged);
    }
    void setIsRuleDetailUnavailable(bool value) {
        assign(m_isRuleDetailUnavailable, value, &AssistSession::isRuleDetailUnavailableChanged);
    }

    // Review and revise later (AssistSessionReview.cpp).
    QCoro::Task<bool> attachLateChanges(AssistResult result);
    void reportCardFailure(std::exception_ptr error);

    // Starts a coroutine nobody awaits, kept in `job` until it ends.
    void detach(std::shared_ptr<SessionJob> job, QCoro::Task<> body);

    // Collaborators.
    const std::shared_ptr<WritingAssisting> m_assistant;
    const std::shared_ptr<SelectionService> m_selections;
    const LearningRecorder m_recorder;
    const ProgressService m_progress;
    AppSettings* const m_settings;
    const std::shared_ptr<SessionTimer> m_timer;
    const std::shared_ptr<TelemetryReporting> m_telemetry;
    std::shared_ptr<QRandomGenerator> m_shuffle;

    // Observable state.
    Phase m_phase = Phase::idle();
    WritingMode m_mode = WritingMode::correct;
    Tone m_tone = Tone::natural;
    RephraseStyle m_style = RephraseStyle::professional;
    std::optional<CapturedSelection> m_selection;
    PanelFormat m_format = PanelFormat::sentence; // of m_selection's text, counted once
    bool m_isSlow = false;
    bool m_isEnriching = false;
    std::optional<int> m_detailIndex;
    std::optional<RuleDetail> m_ruleDetail;
    bool m_isRuleDetailUnavailable = false;
    Challenge m_challenge = Challenge::off();
    QList<RuleStatus> m_ruleStatuses;
    QSet<int> m_notesInReviews;
    std::optional<CorrectionReview> m_review;
    std::optional<QString> m_notice;
    std::optional<qint64> m_bookmarkedCount;
    std::optional<Reward> m_reward;
    qint64 m_rewardSerial = 0;
    std::optional<ReplacementScene> m_replacementScene;
    qint64 m_replacementSerial = 0;
    bool m_hasReplaced = false;

    // Private state.
    qint64 m_runID = 0;
    qint64 m_epoch = 0;
    std::shared_ptr<FirstPassJob> m_firstPass;
    bool m_isApplying = false;
    std::optional<QUuid> m_recordedCorrectionID;
    std::optional<QSet<qint64>> m_recordedItemIDs;
    bool m_isSavingCards = false;
    QHash<QString, AssistResult> m_cache;
    QList<std::shared_ptr<SessionTimerToken>> m_timerTokens;
    std::set<WritingMode> m_rewardedModes;
    std::map<RecordingKey, std::shared_ptr<Recording>> m_recordings;
    // Cache of recordable(), rebuilt when the review or the correction changes.
    mutable std::optional<Composed> m_composed;
    bool m_isChangePending = false;
    std::optional<std::pair<Language, Language>> m_forcedDirection;
    std::optional<Language> m_targetOverride;
    Intent m_intent = Intent::standard;
    bool m_isChallengeDecided = false;
    std::shared_ptr<SessionJob> m_cleanTextTask;
    std::shared_ptr<SessionJob> m_detailTask;
    QSet<QString> m_enrichedKeys;
    std::optional<QUuid> m_enrichToken;
    QHash<QUuid, std::shared_ptr<SessionJob>> m_enrichTasks;
    QHash<QString, QUuid> m_runningKeys;
    QHash<QUuid, PendingCompletion> m_awaitingCompletions;
    QSet<QUuid> m_protectedTokens;
};

template <typename T> void AssistSession::assign(T& field, const T& value, void (AssistSession::*changed)()) {
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

} // namespace corvane
