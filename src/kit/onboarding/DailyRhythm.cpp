/*
 * Maps each daily rhythm to its goal and its French texts, and maps a goal back to its rhythm.
 * rhythmForGoal() searches through goal(), so the numbers are written in one place only.
 */
#include "kit/onboarding/DailyRhythm.h"

namespace corvane {

int goal(DailyRhythm rhythm) {
    switch (rhythm) {
    case DailyRhythm::calm:
        return 3;
    case DailyRhythm::regular:
        return 5;
    case DailyRhythm::intensive:
        return 10;
    }
    // A value outside the enumerators gets the same goal as the regular rhythm.
    return 5;
}

QString title(DailyRhythm rhythm) {
    switch (rhythm) {
    case DailyRhythm::calm:
        return QStringLiteral("Tranquille");
    case DailyRhythm::regular:
        return QStringLiteral("Régulier");
    case DailyRhythm::intensive:
        return QStringLiteral("Intensif");
    }
    return {};
}

QString detail(DailyRhythm rhythm) {
    switch (rhythm) {
    case DailyRhythm::calm:
        return QStringLiteral("Quelques minutes par jour.");
    case DailyRhythm::regular:
        return QStringLiteral("Le bon équilibre.");
    case DailyRhythm::intensive:
        return QStringLiteral("Pour progresser vite.");
    }
    return {};
}

bool isRecommended(DailyRhythm rhythm) {
    return rhythm == DailyRhythm::regular;
}

// The goals must stay distinct, or the earlier rhythm would hide the later one. 10 gives
// intensive; 4 gives none.
std::optional<DailyRhythm> rhythmForGoal(int dailyGoal) {
    for (const DailyRhythm rhythm : allCases<DailyRhythm>())
        if (goal(rhythm) == dailyGoal)
            return rhythm;
    return std::nullopt;
}

} // namespace corvane
