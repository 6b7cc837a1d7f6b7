/*
 * Turns lifetime points into a level by climbing a quadratic threshold formula.
 */
#include "kit/learning/LevelCurve.h"

#include <algorithm>

namespace corvane {

double LevelProgress::fraction() const {
    if (nextLevelXP <= 0)
        return 0;
    return std::min(1.0, double(totalXP) / double(nextLevelXP));
}

qint64 LevelCurve::threshold(qint64 level) {
    const qint64 l = std::max<qint64>(level, 1);
    return 100 * (l - 1) + 25 * l * (l - 1) / 2;
}

LevelProgress LevelCurve::progress(qint64 totalXP) {
    const qint64 total = std::max<qint64>(totalXP, 0);
    // Starts at 2 because level 1 needs no points: 130 points pass 125 but not 275, so the loop
    // ends at 3 and the level is 2.
    qint64 level = 2;
    while (threshold(level) <= total)
        ++level;
    return LevelProgress{level - 1, total, threshold(level)};
}

} // namespace corvane
