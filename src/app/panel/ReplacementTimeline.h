#pragma once

#include "kit/diff/ReplacementPlan.h"

namespace corvane::ReplacementTimeline {

// The timing and geometry of the replacement animation, as pure functions of the time t (seconds since
// the animation started) or of the scene. The old words leave as ghosts (fade, blur, and unless deleted a
// rise of just over half their height); a tint fades in, holds and fades out over the new words.

struct GhostState {
    double opacity = 1;
    double rise = 0; // upward shift, as a share of the ghost's height
    double blur = 0; // radius in points
    bool operator==(const GhostState&) const = default;
};

// Every element is transparent from here on.
inline constexpr double duration = 2.9;

// Whether the overlay may draw the scene: at least one rectangle, each 4...200 high and at most 2000 wide,
// bounds at most 6000 x 4000.
bool isDrawable(const ReplacementScene& scene);
// The free border around the scene: the tallest rectangle's height rounded up, plus 8.
double margin(const ReplacementScene& scene);
double tintOpacity(double t);
GhostState ghost(double t, bool isDeletion);

} // namespace corvane::ReplacementTimeline
