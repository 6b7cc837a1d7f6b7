/*
 * Loads the progress snapshot for the chosen period, keeps a review session over its due cards and
 * adjusts the language levels when their review is due. Reloads go through loadApplying(), which
 * numbers them with m_loadSerial and drops one that a later load has overtaken. An applied
 * snapshot clears the load notice and lets renewReviewIfNeeded() replace a missing or finished
 * session. A failed load keeps the old snapshot and only sets the notice.
 */
#include "kit/progress/ProgressModel.h"

#include "kit/app/Log.h"
#include "kit/learning/CEFRProgression.h"
#include "kit/session/SessionErrors.h"
#include "kit/settings/AppSettings.h"

#include <QPointer>

namespace corvane {

ProgressModel::ProgressModel(ProgressService service, LearningRecorder recorder, AppSettings* settings,
                             bool isStoragePersistent, QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_recorder(std::move(recorder)), m_settings(settings),
      m_isStoragePersistent(isStoragePersistent) {
    if (!isStoragePersistent)
        m_errorMessage = storageNotice();
}

QString ProgressModel::storageNotice() {
    return QStringLiteral("Base de données illisible : ta progression n'est pas enregistrée pour cette session.");
}

void ProgressModel::setPeriod(ProgressPeriod period) {
    if (period == m_period)
        return;
    // The new period is stored before refresh(), because loadApplying() reads m_period as soon as
    // it starts.
    m_period = period;
    Q_EMIT periodChanged();
    refresh();
}

void ProgressModel::setReview(std::shared_ptr<ReviewSessionModel> review) {
    m_review = std::move(review);
    Q_EMIT reviewChanged(); // every assignment notifies
}

void ProgressModel::setErrorMessage(const std::optional<QString>& message) {
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

QCoro::Task<> ProgressModel::load() {
    co_await loadApplying();
}

QCoro::Task<bool> ProgressModel::loadApplying() {
    // Say loads 1 and 2 overlap and 2 ends first: it matches m_loadSerial and applies. Load 1 then
    // finds 1 != 2 and is dropped, its error included.
    const qint64 serial = ++m_loadSerial;
    const ProgressPeriod period = m_period;
    const LearningPreferences preferences = m_settings->learningPreferences();
    const QList<LearnedLanguage> learned(m_settings->learnedLanguages().begin(),
                                         m_settings->learnedLanguages().end());
    const ProgressService service = m_service;
    QPointer self(this);
    auto [snapshot, error] = co_await attempt(service.snapshot(period, preferences, learned));
    // self is tested first, because the model may have been destroyed during the wait and
    // m_loadSerial is one of its members.
    if (!self || serial != m_loadSerial)
        co_return false; // overtaken by a later load
    if (error) {
        qCCritical(lcLearning, "Progress not loaded: %s", qUtf8Printable(describeError(error)));
        setErrorMessage(progressNotSavedNotice());
        co_return false;
    }
    if (m_snapshot != *snapshot) {
        m_snapshot = std::move(*snapshot);
        Q_EMIT snapshotChanged();
    }
    // A successful load clears an earlier failure notice, but the storage notice comes back for as
    // long as storage is not persistent.
    setErrorMessage(m_isStoragePersistent ? std::nullopt : std::optional(storageNotice()));
    // This must follow the snapshot assignment, since a new session is built from
    // m_snapshot.dueCards.
    renewReviewIfNeeded();
    co_return true;
}

void ProgressModel::refresh() {
    // The lambda captures nothing and takes the pointer as a parameter: parameters are kept in the
    // coroutine frame, while captures would die with the temporary lambda.
    [](QPointer<ProgressModel> self) -> QCoro::Task<> {
        if (self)
            co_await self->load(); // load() never throws
    }(QPointer(this));
}

std::shared_ptr<ReviewSessionModel> ProgressModel::newSession() const {
    return std::make_shared<ReviewSessionModel>(m_snapshot.dueCards, m_recorder);
}

void ProgressModel::renewReviewIfNeeded() {
    if (!m_review)
        setReview(newSession());
    else if (m_review->isFinished() && !m_snapshot.dueCards.isEmpty())
        setReview(newSession());
}

void ProgressModel::startReview() {
    if (m_review && !m_review->isFinished())
        return;
    // Unlike renewReviewIfNeeded(), this replaces a finished session even when no card is due; the
    // new one is then empty and finished from the start.
    setReview(newSession());
}

std::shared_ptr<ReviewSessionModel> ProgressModel::currentReview() const {
    return m_review ? m_review : newSession();
}

QCoro::Task<> ProgressModel::reviewAnswered() {
    QPointer self(this);
    const bool applied = co_await loadApplying();
    if (!self)
        co_return;
    // Without a new snapshot the due cards are those of before the answers: a session over them could record
    // the answered cards again, so the finished session stays until a load applies.
    if (applied && m_review && m_review->isFinished() && !m_snapshot.dueCards.isEmpty())
        setReview(nullptr);
}

QCoro::Task<> ProgressModel::historyCleared() {
    // The session goes before the load, because renewReviewIfNeeded() would keep an unfinished one
    // built on the cleared history.
    dropReview();
    co_await load();
}

QCoro::Task<> ProgressModel::reviewLevelsIfDue(QDateTime now, Calendar calendar) {
    // With now at 31 March noon the cutoff is 1 March noon: a review on 2 March returns early, one
    // exactly at the cutoff is due again. If the date cannot be computed, the cutoff is now and
    // any past review counts as due.
    const QDateTime cutoff = calendar.addingDays(now, -30).value_or(now);
    if (const auto last = m_settings->lastLevelReview(); last && *last > cutoff)
        co_return;
    const std::vector<LearnedLanguage> learned = m_settings->learnedLanguages();
    // The date is stamped once one language could be read, or when there is none to read. If every
    // read fails it stays, so the next call tries again.
    bool readAny = learned.empty();
    const ProgressService service = m_service;
    QPointer self(this);
    for (const LearnedLanguage& entry : learned) {
        auto [precision, error] = co_await attempt(service.monthlyPrecision(entry.language));
        if (!self)
            co_return;
        if (error) {
            qCCritical(lcLearning, "Level review skipped: %s", qUtf8Printable(describeError(error)));
            continue;
        }
        readAny = true;
        // No precision for a language is still a successful read; its level just stays as it is.
        if (!*precision)
            continue;
        const CEFRLevel adjusted =
            CEFRProgression::adjusted(entry.level, (*precision)->precision, (*precision)->sampleSize);
        if (adjusted != entry.level)
            m_settings->setLevel(adjusted, entry.language);
    }
    if (readAny)
        m_settings->setLastLevelReview(now);
}

} // namespace corvane
