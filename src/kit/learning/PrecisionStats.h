#pragma once

#include "kit/learning/CompletionRecord.h"
#include "kit/learning/ProgressPeriod.h"

namespace corvane {

// The mean writing score of a period's scored uses and its change against the period before.
struct PrecisionSummary {
    std::optional<qint64> percent;
    std::optional<qint64> deltaPoints;
    QString deltaSuffix;

    static PrecisionSummary empty() { return {}; }
    // "+4 pts cette semaine", "±0 pts ce mois", "−3 pts …"; none without a change.
    std::optional<QString> deltaLabel() const;

    bool operator==(const PrecisionSummary&) const = default;
};

struct VolumeSummary {
    qint64 sentences = 0;    // uses of any mode
    qint64 translations = 0; // uses in translate mode
    bool operator==(const VolumeSummary&) const = default;
};

namespace PrecisionStats {
PrecisionSummary summary(const QList<CompletionRecord>& completions, ProgressPeriod period, const QDateTime& now,
                         const Calendar& calendar);
VolumeSummary volume(const QList<CompletionRecord>& completions, ProgressPeriod period, const QDateTime& now,
                     const Calendar& calendar);
} // namespace PrecisionStats

// The mean rounded to the nearest integer, halves away from zero; none for no value.
std::optional<qint64> roundedMean(const QList<qint64>& values);

} // namespace corvane
