/*
 * Converts system time to seconds since the reference date, subtracting whole microseconds before
 * the single division into a double.
 */
#include "design/AnimationClock.h"

#include <chrono>

namespace corvane {

namespace {
constexpr std::chrono::seconds referenceEpoch{978307200}; // 2001-01-01T00:00:00Z in Unix time
}

double LiveAnimationClock::now() const {
    using namespace std::chrono;
    const auto sinceUnix = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return double((sinceUnix - referenceEpoch).count()) / 1e6;
}

} // namespace corvane
