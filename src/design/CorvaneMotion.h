#pragma once

#include "design/CubicBezier.h"
#include "design/MotionTiming.h"
#include "design/Spring.h"

#include <array>

namespace corvane {

// Every shared timing: durations and delays in seconds, offsets and blurs in points, scales as factors,
// the named timing curves and springs. No widget holds a literal duration; tests read these tokens.
struct CorvaneMotion {
    static constexpr double pop = 0.65;       // a pop entrance
    static constexpr double popOffset = 10;   // points down before popping in
    static constexpr double popScale = 0.965; // scale before popping in
    static constexpr double popBlur = 8;      // blur before popping in
    // Entrance delays of the first six elements of a group (staggerDelay clamps the index).
    static constexpr std::array<double, 6> stagger{0, 0.1, 0.18, 0.26, 0.34, 0.42};
    static constexpr double strikeDelay = 0.7; // before removed words are struck through
    static constexpr double strikeDuration = 0.45;
    static constexpr double insertDelay = 1.05; // before inserted words appear
    static constexpr double insertDuration = 0.5;
    static constexpr double morph = 0.55;               // a morph between two shapes or texts
    static constexpr double glowRevolution = 7;         // one turn of a glow halo, light palette
    static constexpr double glowRevolutionGraphite = 8; // the same, dark palette
    static constexpr double orbIn = 0.45;
    static constexpr double orbOut = 0.32;
    static constexpr double wordInterval = 0.045; // between two words of a streamed text
    static constexpr double wordDuration = 0.4;   // one word's reveal
    static constexpr double wordFirstDelay = 0.2;
    static constexpr double xpShine = 3; // period of the shine over the experience-points chip
    static constexpr double toastLifetime = 1.6;
    static constexpr double toggleSpring = 0.35; // response of the toggle's spring
    static constexpr double stepIn = 0.45;       // response of the spring bringing in an onboarding step
    static constexpr double stepOffset = 18;
    static constexpr double stepBlur = 6;
    static constexpr double onboardingGlowRevolution = 9;
    static constexpr double keyPressPeriod = 2.6;  // demonstrated key press of the shortcut step
    static constexpr double flyAway = 0.95;        // the onboarding window's closing flight
    static constexpr double replaceOldFade = 0.38; // replacement: fade-out of an old word's ghost
    static constexpr double replaceOldRise = 0.5;  // its rise time
    static constexpr double replaceRise = 0.55;    // rise distance, share of the word rectangle's height
    static constexpr double replaceBlur = 3;
    static constexpr double replaceDeletionBlur = 2;
    static constexpr double replaceTintDelay = 0.5;
    static constexpr double replaceTint = 2.4;    // total duration of the tint over the new text
    static constexpr double replaceTintIn = 0.25; // share of replaceTint spent fading in
    static constexpr double replaceTintOut = 0.7; // share of replaceTint after which it fades out
    static constexpr double replaceSettle = 1.2;  // a reward arriving during the replacement waits this long
    static constexpr double menuIn = 0.32;        // the quick menu's entrance
    static constexpr double menuInScale = 0.94;
    static constexpr double menuInBlur = 6;

    // Timing curves (cubic Bézier control points).
    static constexpr CubicBezier linear{0, 0, 1, 1};
    static constexpr CubicBezier easeIn{0.42, 0, 1, 1};
    static constexpr CubicBezier easeOut{0, 0, 0.58, 1};
    static constexpr CubicBezier easeInOut{0.42, 0, 0.58, 1};
    static constexpr CubicBezier ease{0.25, 0.1, 0.25, 1};

    // Springs (response, damping fraction).
    static constexpr Spring popSpring{0.5, 0.82};       // pop-in entrances (staggered)
    static constexpr Spring selectionSpring{0.3, 0.85}; // the plate of a segmented control
    static constexpr Spring stepSpring{stepIn, 0.9};    // an onboarding step coming in
    static constexpr Spring toggleSpringCurve{toggleSpring, 0.6};
    static constexpr Spring columnSpring{0.35, 0.7}; // bars and columns growing in
    static constexpr Spring defaultSpring{0.55, 0.825};

    // The reduced-motion replacement of an entrance: a plain ease-out of 0.15 s, no delay.
    static constexpr double reducedEntrance = 0.15;

    // stagger[n] with n clamped to 0...5: −3 gives 0, 2 gives 0.18, 5 and 40 give 0.42.
    static double staggerDelay(int index);
    // wordFirstDelay + wordInterval × max(n, 0).
    static double wordDelay(int index);

    // The staggered pop-in of element `index`: the pop spring after its delay, or under reduced motion a
    // 0.15 s ease-out at once.
    static MotionTiming popIn(int index, bool reducesMotion);
    // Period of a glow halo given no period of its own.
    static double glowPeriod(bool darkPalette) {
        return darkPalette ? glowRevolutionGraphite : glowRevolution;
    }
};

} // namespace corvane
