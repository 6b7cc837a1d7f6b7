#pragma once

namespace corvane {

// What the learning rules need of the user's settings; built by AppSettings on every read.
struct LearningPreferences {
    int dailyGoal = 0;
    bool spacedRepetition = false;
    bool protectsWeekend = false;
    bool addsRepeatedMistakes = false;

    bool operator==(const LearningPreferences&) const = default;
};

} // namespace corvane
