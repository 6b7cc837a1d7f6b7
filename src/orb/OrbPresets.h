#pragma once

#include "orb/OrbFrame.h"
#include "orb/OrbState.h"

namespace corvane::orb {

// A state and size resolved into what the generators need: the mode, the clock rate of the animation
// and the options (the mode's base profile with counts and radii scaled for the size, then the preset's
// own options laid over them).
struct ResolvedPreset {
    OrbMode mode = OrbMode::orbits;
    double speed = 1;
    OrbOptions opts;
    bool operator==(const ResolvedPreset&) const = default;
};

// One preset of the tables: clock rate, count factor, radius factor and options laid over the result.
struct OrbPreset {
    double speed = 1;
    double count = 1;
    double size = 1;
    OrbOptions extra;
};

const OrbOptions& baseProfile(OrbMode mode);
const OrbPreset& presetOf(OrbMode mode, OrbSize size);
// Counts scaled by c: paired counts (rings with their density, lanes with their segments) by √c and at
// least 2, single counts by c and at least 1 (0 stays 0), the icon density by c and at least 0.02.
OrbOptions scaleCounts(OrbOptions options, double c);
// Every radius option multiplied by s.
OrbOptions scaleRadii(OrbOptions options, double s);

// Resolves once per state and size; later calls return the cached value (copied). Any thread; the one
// lock of the orb guards the cache, and is held while an entry is built so it is built once.
ResolvedPreset resolvePreset(OrbState state, OrbSize size);

// One frame of a resolved preset at a nominal size and time. Neither applies the preset's speed: an
// animating caller multiplies its clock by it first.
OrbFrame orbFrame(const ResolvedPreset& preset, double size, double t);
OrbFrame orbFrame(OrbState state, OrbSize size, double t);

} // namespace corvane::orb
