/*
 * Computes the mean writing score and the number of uses for a chosen period. Both take their
 * windows from bounds(); summary() runs the current window and the one before it through the same
 * score filter and reports the difference, while volume() counts the current window in one pass.
 * An empty window yields no mean, and that absence carries through to the delta and its label.
 */
#include "kit/learning/PrecisionStats.h"

#include <cmath>

namespace corvane {

std::optional<qint64> roundedMean(const QList<qint64>& values) {
    if (values.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    for (qint64 v : values)
        sum += v;
    return std::llround(double(sum) / double(values.size()));
}

std::optional<QString> PrecisionSummary::deltaLabel() const {
    if (!deltaPoints)
        return std::nullopt;
    // The sign is chosen apart from the digits, which are printed as an absolute value, so a
    // change of zero can carry its own sign.
    const QString sign = *deltaPoints > 0 ? QStringLiteral("+") : *deltaPoints == 0 ? QStringLiteral("\u00B1")
                                                                                     : QStringLiteral("\u2212");
    return sign + QString::number(std::llabs(*deltaPoints)) + QStringLiteral(" pts ") + deltaSuffix;
}

namespace PrecisionStats {

namespace {
// Scores of the completions dated in (after, upTo]; every score when no window is given.
QList<qint64> scores(const QList<CompletionRecord>& completions, const std::optional<QDateTime>& after,
                     const std::optional<QDateTime>& upTo) {
    QList<qint64> values;
    // Uses without a score are left out rather than counted as zero, which would pull the mean
    // down.
    for (const CompletionRecord& c : completions)
        if (c.scoreBefore && (!after || c.date > *after) && (!upTo || c.date <= *upTo))
            values.append(*c.scoreBefore);
    return values;
}
} // namespace

PrecisionSummary summary(const QList<CompletionRecord>& completions, ProgressPeriod period, const QDateTime& now,
                         const Calendar& calendar) {
    const auto windows = bounds(period, now, calendar);
    if (!windows)
        return {roundedMean(scores(completions, std::nullopt, std::nullopt)), std::nullopt, QString()};
    const auto percent = roundedMean(scores(completions, windows->start, now));
    const auto previous = roundedMean(scores(completions, windows->previousStart, windows->start));
    std::optional<qint64> delta;
    // The difference of two rounded means: 80 after 76 gives 4.
    if (percent && previous)
        delta = *percent - *previous;
    return {percent, delta, period == ProgressPeriod::week ? QStringLiteral("cette semaine") : QStringLiteral("ce mois")};
}

VolumeSummary volume(const QList<CompletionRecord>& completions, ProgressPeriod period, const QDateTime& now,
                     const Calendar& calendar) {
    const auto windows = bounds(period, now, calendar);
    VolumeSummary v;
    for (const CompletionRecord& c : completions) {
        // Open at the start and closed at now, as in summary(): a use dated exactly at the start
        // belongs to the period before.
        if (c.date > now || (windows && c.date <= windows->start))
            continue;
        ++v.sentences;
        if (c.mode == WritingMode::translate)
            ++v.translations;
    }
    return v;
}

} // namespace PrecisionStats

} // namespace corvane
