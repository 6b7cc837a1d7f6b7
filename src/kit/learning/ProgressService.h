#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/LearningPreferences.h"
#include "kit/learning/LearningStore.h"
#include "kit/learning/ProgressPeriod.h"
#include "kit/learning/ProgressSnapshot.h"
#include "kit/learning/RuleStatus.h"
#include "kit/models/CorrectionResult.h"

#include <memory>

namespace corvane {

// The mean score of a language's scored uses over the last 30 days and how many there were.
struct MonthlyPrecision {
    qint64 precision = 0;
    qint64 sampleSize = 0;
    bool operator==(const MonthlyPrecision&) const = default;
};

// The read side of the learning record: a plain value over the store (shared by its copies), a calendar
// and a clock. It never writes; each operation reads the clock once and the store's errors pass through.
// Operations work on a copy of the service, so a temporary service is safe to await.
class ProgressService {
public:
    ProgressService(std::shared_ptr<LearningStore> store, Calendar calendar, Clock now = systemNow);

    QCoro::Task<ProgressSnapshot> snapshot(ProgressPeriod period, LearningPreferences preferences,
                                           QList<LearnedLanguage> learned) const;
    // None when the language has no scored use in the last 30 days.
    QCoro::Task<std::optional<MonthlyPrecision>> monthlyPrecision(Language language) const;
    // One status per explanation, in order; a recorded correction's own mistakes are left out by its id.
    QCoro::Task<QList<RuleStatus>> ruleStatuses(CorrectionResult correction, LearningPreferences preferences,
                                                std::optional<QUuid> excluding) const;
    QCoro::Task<RuleDetail> ruleDetail(Explanation explanation, Language language,
                                       std::optional<CorrectionResult> correction) const;
    // Whether the correction removes a wrong form already stored for its language (whole history).
    QCoro::Task<bool> hasRepeatedMistake(CorrectionResult correction) const;

private:
    static QCoro::Task<ProgressSnapshot> snapshotIn(ProgressService self, ProgressPeriod period,
                                                    LearningPreferences preferences, QList<LearnedLanguage> learned);
    static QCoro::Task<std::optional<MonthlyPrecision>> monthlyPrecisionIn(ProgressService self, Language language);
    static QCoro::Task<QList<RuleStatus>> ruleStatusesIn(ProgressService self, CorrectionResult correction,
                                                         LearningPreferences preferences, std::optional<QUuid> excluding);
    static QCoro::Task<RuleDetail> ruleDetailIn(ProgressService self, Explanation explanation, Language language,
                                                std::optional<CorrectionResult> correction);
    static QCoro::Task<bool> hasRepeatedMistakeIn(ProgressService self, CorrectionResult correction);

    std::shared_ptr<LearningStore> m_store;
    Calendar m_calendar;
    Clock m_now;
};

} // namespace corvane
