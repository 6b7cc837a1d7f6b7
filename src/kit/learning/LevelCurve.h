#pragma once

#include <QtGlobal>

namespace corvane {

// Where the lifetime experience points stand on the level curve.
struct LevelProgress {
    qint64 level = 1;
    qint64 totalXP = 0;
    qint64 nextLevelXP = 125;

    qint64 xpToNext() const { return nextLevelXP - totalXP; }
    // Share of the next threshold reached, counted from zero; 0 when the threshold is not positive.
    double fraction() const;

    bool operator==(const LevelProgress&) const = default;
};

// Each level costs 25 points more than the one before: level 1 at 0, level 2 at 125, level 3 at 275.
namespace LevelCurve {
qint64 threshold(qint64 level);
LevelProgress progress(qint64 totalXP);
} // namespace LevelCurve

} // namespace corvane
