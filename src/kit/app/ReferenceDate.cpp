#include "kit/app/ReferenceDate.h"

#include <cmath>

namespace corvane {

namespace {
constexpr qint64 referenceEpochMSecs = 978307200000; // 2001-01-01T00:00:00Z
// QDateTime's own range is far wider; this keeps the millisecond arithmetic exact.
constexpr double maxReferenceSeconds = 1.0e14;
} // namespace

double referenceSeconds(const QDateTime& instant) {
    return double(instant.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0;
}

std::optional<QDateTime> instantFromReferenceSeconds(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxReferenceSeconds)
        return std::nullopt;
    const qint64 msecs = std::llround(seconds * 1000.0) + referenceEpochMSecs;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace corvane
