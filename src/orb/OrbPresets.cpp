/*
 * Looks up, scales and caches the options the frame generators run on, then picks the generator. A
 * state gives its mode, the mode selects a row in two constant tables, and resolvePreset scales
 * the base profile with scaleCounts and scaleRadii before it lays the preset's extra options on
 * top. orbFrame hands the resolved options to the mode's generator. The tables are built on first
 * use, and the cache is shared by all callers under one mutex.
 */
#include "orb/OrbPresets.h"

#include "orb/OrbGenerators.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>
#include <set>

namespace corvane::orb {

namespace {

const std::array<OrbOptions, 9>& baseProfiles() {
    // Rows follow the order of OrbMode, because baseProfile indexes them by the mode's position; a
    // row moved without its enumerator would give its options to another figure. Ribbon and ring
    // share a generator and differ here only in ghostN and faceOn.
    static const std::array<OrbOptions, 9> profiles{{
        {{"orbitN", 12},
         {"ghostN", 40},
         {"ghostR", 0.9},
         {"ghostA", 0.5},
         {"particles", 3},
         {"partR", 1.2},
         {"partRDepth", 1.6},
         {"rsPow", 0.6},
         {"rMin", 0.3}},
        {{"latRings", 17},
         {"lonDensity", 44},
         {"rBase", 0.6},
         {"rDepth", 1.7},
         {"rBoost", 1},
         {"inkFar", 0.62},
         {"inkSpan", 0.54},
         {"rsPow", 0.6},
         {"rMin", 0.3}},
        {{"latRings", 15},
         {"lonDensity", 40},
         {"moveCount", 14},
         {"rBase", 0.6},
         {"rDepth", 1.7},
         {"rActive", 0.3},
         {"inkFar", 0.62},
         {"inkSpan", 0.54},
         {"rsPow", 0.6},
         {"rMin", 0.3}},
        {{"rings", 15}, {"lonDensity", 40}, {"rBase", 0.6}, {"rDepth", 1.7}, {"rsPow", 0.6}, {"rMin", 0.3}},
        {{"nodeN", 30},
         {"thr", 0.72},
         {"signals", 5},
         {"nodeR", 1.4},
         {"nodeRDepth", 1.8},
         {"lineW", 0.8},
         {"rsPow", 0.6},
         {"rMin", 0.3}},
        {{"strandN", 52},
         {"turns", 3},
         {"ghostN", 150},
         {"rBase", 1.2},
         {"rDepth", 1.8},
         {"rsPow", 0.6},
         {"rMin", 0.3}},
        {{"lanes", 5},
         {"segs", 88},
         {"ghostN", 150},
         {"rBase", 1.1},
         {"rDepth", 1.7},
         {"rsPow", 0.6},
         {"rMin", 0.3}},
        {{"lanes", 5},
         {"segs", 88},
         {"ghostN", 0},
         {"faceOn", 1},
         {"rBase", 1.1},
         {"rDepth", 1.7},
         {"rsPow", 0.6},
         {"rMin", 0.3}},
        {{"rDot", 0.021}, {"iconD", 1}, {"rMin", 0.25}},
    }};
    return profiles;
}

// Per mode, the 64-point preset then the 20-point one.
const std::array<std::array<OrbPreset, 2>, 9>& presets() {
    static const std::array<std::array<OrbPreset, 2>, 9> table{{
        {{{1.885, 1, 1, {}}, {3.9, 0.238, 2.4, {}}}},
        {{{2.015, 0.42, 1.15, {{"scanMul", 4.08}, {"dimBase", 0.45}}},
          {2.665, 0.105, 1.75, {{"scanMul", 4.335}, {"dimBase", 0.45}}}}},
        {{{1.82, 0.35, 1.05, {}}, {1.95, 0.088, 1.9, {}}}},
        {{{4.388, 0.341, 1, {}}, {3.998, 0.105, 1.6, {}}}},
        {{{3.315, 1.35, 0.95, {}}, {6.63, 0.25, 1.52, {}}}},
        {{{1.625, 0.5, 1, {}}, {2.75, 0.1125, 1.36, {}}}},
        {{{2.34, 0.25, 0.85, {{"spin", 0}, {"bandMul", 3.9}, {"wobMul", 1}}},
          {3.12, 0.051, 1.073, {{"spin", 0}, {"bandMul", 4.94}, {"wobMul", 1}}}}},
        {{{3.24, 0.25, 0.956, {{"spin", 0}, {"bandMul", 3.627}, {"wobMul", 0.368}}},
          {3.78, 0.028, 1.622, {{"spin", 0}, {"bandMul", 3.968}, {"wobMul", 0.565}}}}},
        {{{2.405, 0.702, 0.395, {{"spread", 1.45}}}, {2.08, 0.53, 1.011, {{"spread", 1.45}}}}},
    }};
    return table;
}

// The two halves of a pair multiply into one number of dots, so each takes √c. lonDensity stands
// in two pairs, which is why scaleCounts records the keys it has scaled.
constexpr std::array<std::pair<const char*, const char*>, 3> countPairs{
    {{"latRings", "lonDensity"}, {"rings", "lonDensity"}, {"lanes", "segs"}}};
constexpr std::array<const char*, 5> countKeys{"orbitN", "ghostN", "nodeN", "strandN", "signals"};
constexpr std::array<const char*, 1> iconDensityKeys{"iconD"};
// Options missing from this list keep the profile's value whatever the radius factor, among them
// rBoost, rMin and the line width lineW.
constexpr std::array<const char*, 9> radiusKeys{"rBase", "rDepth",     "rActive", "rDot",      "ghostR",
                                                "partR", "partRDepth", "nodeR",   "nodeRDepth"};

std::size_t modeIndex(OrbMode mode) {
    return caseIndex(mode);
}

} // namespace

const OrbOptions& baseProfile(OrbMode mode) {
    return baseProfiles()[modeIndex(mode)];
}

const OrbPreset& presetOf(OrbMode mode, OrbSize size) {
    return presets()[modeIndex(mode)][size == OrbSize::px64 ? 0 : 1];
}

OrbOptions scaleCounts(OrbOptions options, double c) {
    std::set<std::string, std::less<>> scaled;
    const double root = std::sqrt(c);
    for (const auto& [a, b] : countPairs) {
        const auto ia = options.find(a);
        const auto ib = options.find(b);
        if (ia == options.end() || ib == options.end() || scaled.contains(a) || scaled.contains(b))
            continue;
        // The globe's 64-point count of 0.42 has the root 0.648: 17 rings become 11 and a density
        // of 44 becomes 29, so their product goes from 748 to 319, close to 0.42 of it.
        ia->second = std::max(std::round(root * ia->second), 2.0);
        ib->second = std::max(std::round(root * ib->second), 2.0);
        scaled.insert(a);
        scaled.insert(b);
    }
    for (const char* key : countKeys) {
        const auto it = options.find(key);
        // The minimum of 1 below would turn a zero count into one dot or more: the ring's ghostN
        // of 0 has to stay 0.
        if (it == options.end() || it->second == 0 || scaled.contains(key))
            continue;
        // With the orbits' 20-point count of 0.238, orbitN goes from 12 to 2.856, so 3, and ghostN
        // from 40 to 9.52, so 10. Counts that no list names, such as particles and moveCount, do
        // not change.
        it->second = std::max(std::round(c * it->second), 1.0);
    }
    // A density, not a whole count, so it is not rounded: 1 becomes 0.702 in the 64-point morph
    // preset.
    for (const char* key : iconDensityKeys)
        if (const auto it = options.find(key); it != options.end())
            it->second = std::max(c * it->second, 0.02);
    return options;
}

OrbOptions scaleRadii(OrbOptions options, double s) {
    for (const char* key : radiusKeys)
        if (const auto it = options.find(key); it != options.end())
            it->second *= s;
    return options;
}

ResolvedPreset resolvePreset(OrbState state, OrbSize size) {
    static QMutex cacheLock;
    static QHash<QString, ResolvedPreset> cache; // at most 18 entries, never evicted
    const QString key = rawValue(state) + QLatin1Char('-') + QString::number(rawValue(size));
    QMutexLocker lock(&cacheLock);
    // The caller's copy is made while the lock is still held, so an insert from another thread
    // cannot disturb it.
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const OrbMode mode = modeOf(state);
    const OrbPreset& preset = presetOf(mode, size);
    OrbOptions options = baseProfile(mode);
    if (preset.count != 1)
        options = scaleCounts(std::move(options), preset.count);
    if (preset.size != 1)
        options = scaleRadii(std::move(options), preset.size);
    // Laid on after the scaling, so an extra replaces or adds a value exactly as the table states
    // it.
    for (const auto& [k, v] : preset.extra)
        options[k] = v;
    const ResolvedPreset resolved{mode, preset.speed, std::move(options)};
    cache.insert(key, resolved);
    return resolved;
}

OrbFrame orbFrame(const ResolvedPreset& preset, double size, double t) {
    switch (preset.mode) {
    case OrbMode::orbits:
        return frameOrbits(size, t, preset.opts);
    case OrbMode::globe:
        return frameGlobe(size, t, preset.opts);
    case OrbMode::cube:
        return frameCube(size, t, preset.opts);
    case OrbMode::wave:
        return frameWave(size, t, preset.opts);
    case OrbMode::web:
        return frameWeb(size, t, preset.opts);
    case OrbMode::braid:
        return frameBraid(size, t, preset.opts);
    case OrbMode::ribbon:
    case OrbMode::ring: // the ribbon generator with the ring's face-on profile
        return frameRibbon(size, t, preset.opts);
    case OrbMode::morph:
        return frameMorph(size, t, preset.opts);
    }
    // Reached only by a value outside the enumerators; such a mode draws an empty frame.
    return {};
}

OrbFrame orbFrame(OrbState state, OrbSize size, double t) {
    return orbFrame(resolvePreset(state, size), double(rawValue(size)), t);
}

} // namespace corvane::orb
