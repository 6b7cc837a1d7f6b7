#pragma once

#include <QStringView>
#include <array>

namespace corvane {

// The welcome stage of the onboarding: six word pairs flow through the orb, the source word sliding in
// from the left and shrinking into it, its translation growing out of it and sliding away to the right.
// Pure functions of time; frames are offsets from the orb at the centre of the stage.
struct OnboardingWordFlow {
    enum class Role { incoming, outgoing };
    enum class Tint { indigo, violet, pink, green };
    static constexpr std::array<Tint, 4> allTints{Tint::indigo, Tint::violet, Tint::pink, Tint::green};

    struct Pair {
        QStringView source;
        QStringView translation;
        double lane; // vertical lane, points from the centre line
        Tint tint;
        bool operator==(const Pair&) const = default;
    };

    struct Frame {
        double x = 0;
        double y = 0;
        double scale = 1;
        double opacity = 0;
        double blur = 0;
        bool operator==(const Frame&) const = default;
    };

    static constexpr double cycle = 5;          // seconds for one pair to cross the stage
    static constexpr double reach = 330;        // points from the orb where a word enters or leaves
    static constexpr double glowDiameter = 220; // the radial glow behind the orb
    static constexpr double glowBlur = 10;

    static constexpr std::array<Pair, 6> pairs{{
        {u"bonjour", u"hello", -78, Tint::indigo},
        {u"merci", u"gracias", 46, Tint::violet},
        {u"demain", u"tomorrow", -22, Tint::indigo},
        {u"ensemble", u"insieme", 82, Tint::pink},
        {u"réunion", u"meeting", -56, Tint::indigo},
        {u"apprendre", u"lernen", 18, Tint::green},
    }};

    // Phase (0...1) of pair `index` at `seconds`; pairs start cycle / 6 apart and a pair whose start has
    // not come yet waits at phase 0, where both its words are invisible.
    static double phase(double seconds, int index);
    // Where and how to draw a word of the role at a phase (clamped to 0...1) on a lane: straight-line
    // interpolation between keyframes.
    static Frame frame(Role role, double phase, double lane);
};

} // namespace corvane
