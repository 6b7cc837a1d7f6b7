#pragma once

#include "design/AnimationClock.h"
#include "design/CorvaneMetrics.h"
#include "design/CorvanePalette.h"

#include <memory>

namespace corvane {

// What a window's host tells every view inside it: which palette to draw with, whether to animate,
// whether a live backdrop is behind it, how tall its glass may grow and which clock gives the time. One
// small value, handed down from the host to each view; a view reads it while painting and is repainted
// when its host hands down a different one. A view given none draws dark, animated, live, with 720 pt
// glass, on the wall clock.
//
// - reducesMotion: movement becomes a short fade or nothing; loops (orb, glow) freeze on their still
//   frame; entrances jump to their end and still report finishing once.
// - usesStaticBackdrop: the views are drawn into a still picture (snapshots, the onboarding's closing
//   flight, tests): glass is a flat fill, the orb is frozen at its fixed time, entrances start finished.
// Threads: GUI thread.
struct ThemeEnvironment {
    CorvanePalette palette = CorvanePalette::graphite();
    bool reducesMotion = false;
    bool usesStaticBackdrop = false;
    double maxGlassHeight = CorvaneMetrics::panelMaxHeight;
    std::shared_ptr<const AnimationClock> clock = liveClock();

    double now() const { return clock ? clock->now() : 0; }
    // Whether continuous animations (orb, glow, shine) should run at all.
    bool animates() const { return !reducesMotion && !usesStaticBackdrop; }

    // The one wall clock of the process.
    static std::shared_ptr<const AnimationClock> liveClock();

    // Equal palettes, flags, heights and the same clock object: handing down an equal value is no change.
    bool operator==(const ThemeEnvironment&) const = default;
};

// Reduce motion as the desktop and the user ask for it: CORVANE_REDUCE_MOTION=1 forces it; otherwise it
// is on when the desktop disables animations or the app's own animation level asks for it.
bool resolveReducesMotion(bool desktopDisablesAnimations, bool appAsksReducedMotion);

} // namespace corvane
