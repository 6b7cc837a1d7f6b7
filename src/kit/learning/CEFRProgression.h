#pragma once

#include "kit/models/CEFRLevel.h"

namespace corvane::CEFRProgression {

inline constexpr qint64 minimumSamples = 30;

// One step up at a monthly precision of 92 or more, one step down at 55 or less, none with fewer than
// 30 scored uses or in between.
CEFRLevel adjusted(CEFRLevel level, qint64 precision, qint64 sampleSize);

} // namespace corvane::CEFRProgression
