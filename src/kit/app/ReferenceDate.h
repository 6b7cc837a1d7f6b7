#pragma once

#include <QDateTime>

#include <optional>

namespace corvane {

// Instants are stored (settings, learning records, telemetry journal) as seconds since
// 2001-01-01T00:00:00Z, a double with its fraction (millisecond precision).
double referenceSeconds(const QDateTime& instant);
// The UTC instant of a stored value; no value for a non-finite or out-of-range number.
std::optional<QDateTime> instantFromReferenceSeconds(double seconds);

} // namespace corvane
