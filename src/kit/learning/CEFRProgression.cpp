/*
 * Moves a level by at most one step, keeping it when samples are too few or no neighbouring level
 * exists.
 */
#include "kit/learning/CEFRProgression.h"

namespace corvane::CEFRProgression {

CEFRLevel adjusted(CEFRLevel level, qint64 precision, qint64 sampleSize) {
    if (sampleSize < minimumSamples)
        return level;
    if (precision > 91)
        return nextLevel(level).value_or(level);
    if (precision > 55)
        return level;
    return previousLevel(level).value_or(level);
}

} // namespace corvane::CEFRProgression
