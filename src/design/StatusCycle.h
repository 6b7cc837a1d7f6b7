#pragma once

namespace corvane {

// Timing of the status words that replace one another beside the loading orb: each word rises into
// place, holds, then rises away while the next comes in. A pure function of time: redraw at any rate or
// at a frozen instant and get the same picture.
struct StatusCycle {
    static constexpr double step = 0.9;        // between the starts of two successive words
    static constexpr double fadeInEnd = 0.216; // end of a word's entrance, from the start of its turn
    static constexpr double holdEnd = 0.702;   // end of its rest in place
    static constexpr double fadeOutEnd = 0.918;
    static constexpr double rise = 7; // points travelled during the entrance and again during the exit
    static constexpr double blur = 3; // points, at the start of the entrance and the end of the exit

    struct Appearance {
        double opacity = 1;
        double offsetY = 0; // points, positive downwards
        double blur = 0;
        bool operator==(const Appearance&) const = default;
    };
    // A word that has left, above its place.
    static constexpr Appearance gone{0, -rise, blur};

    // How word `index` of `count` looks at `seconds` (any steadily increasing clock; the loading pill
    // passes the time since the text first appeared). A lone word never moves.
    static Appearance appearance(int index, int count, double seconds);
};

} // namespace corvane
