#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/LearningRecorder.h"
#include "kit/learning/ProgressPeriod.h"
#include "kit/learning/ProgressService.h"
#include "kit/learning/ProgressSnapshot.h"
#include "kit/progress/ReviewSessionModel.h"

#include <QObject>
#include <memory>

namespace corvane {

class AppSettings;

// The learner's progress shared by the status popover, the progress window and the panel: the snapshot of
// the chosen period, the daily review kept across reloads and a notice about storage. Loads may overlap;
// only the latest started one applies, whatever the order they finish in. Runs the level review at launch
// when it is due. Never throws to its callers: failures end in errorMessage and the log.
//
// Threads: GUI thread only. Snapshots and monthly precisions are computed by the progress service while
// load() and reviewLevelsIfDue() are suspended. The settings must outlive the model.
class ProgressModel : public QObject {
    Q_OBJECT
public:
    ProgressModel(ProgressService service, LearningRecorder recorder, AppSettings* settings,
                  bool isStoragePersistent, QObject* parent = nullptr);

    static QString storageNotice();

    const ProgressSnapshot& snapshot() const { return m_snapshot; }
    // The review session kept across openings of the progress window.
    const std::shared_ptr<ReviewSessionModel>& review() const { return m_review; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isStoragePersistent() const { return m_isStoragePersistent; }
    ProgressPeriod period() const { return m_period; }
    // Assigning another period reloads; the same one does nothing.
    void setPeriod(ProgressPeriod period);
    qint64 loadSerial() const { return m_loadSerial; }

    // Reloads the snapshot and applies it when no later load has started.
    QCoro::Task<> load();
    // Starts load() and returns at once.
    void refresh();
    // The level review of the learned languages, when the last one is 30 calendar days old or missing.
    QCoro::Task<> reviewLevelsIfDue(QDateTime now, Calendar calendar);
    // Makes sure a review session can be shown: a session in progress is kept.
    void startReview();
    // The stored session, or a new one over the due cards that is not kept.
    std::shared_ptr<ReviewSessionModel> currentReview() const;
    // After an answer on the review card. A finished session is kept when the reload does not apply.
    QCoro::Task<> reviewAnswered();
    // Clearing the learning history: the session goes, and a new one comes with the next load.
    void dropReview() { setReview(nullptr); }
    QCoro::Task<> historyCleared();

Q_SIGNALS:
    void snapshotChanged();
    void reviewChanged();
    void errorMessageChanged();
    void periodChanged();

private:
    // load(), telling whether its snapshot was applied.
    QCoro::Task<bool> loadApplying();
    void setReview(std::shared_ptr<ReviewSessionModel> review);
    void setErrorMessage(const std::optional<QString>& message);
    void renewReviewIfNeeded();
    std::shared_ptr<ReviewSessionModel> newSession() const;

    ProgressService m_service;
    LearningRecorder m_recorder;
    AppSettings* m_settings;
    bool m_isStoragePersistent;
    ProgressSnapshot m_snapshot = ProgressSnapshot::empty();
    std::shared_ptr<ReviewSessionModel> m_review;
    std::optional<QString> m_errorMessage;
    ProgressPeriod m_period = ProgressPeriod::month;
    qint64 m_loadSerial = 0;
};

} // namespace corvane
