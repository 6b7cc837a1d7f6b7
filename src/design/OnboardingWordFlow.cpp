/*
 * Computes how a word looks at a given moment: phase() turns time into a pair's place in its
 * cycle, and frame() finds that place in the role's key table and blends the neighbouring keys.
 * Nothing is stored, so calls may come in any order.
 */
#include "design/OnboardingWordFlow.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace corvane {

namespace {

// One keyframe, in force at phase `at`; laneFactor scales the lane, so 0 puts the word on the
// centre line. The search in frame() needs a table's keys to ascend from 0 to 1.
struct Key {
    double at;
    double x;
    double laneFactor;
    double scale;
    double opacity;
    double blur;
};

// The second incoming key lies on the straight line from the first to the third for x, lane factor and
// scale (at 0.08 of the way to phase 0.36); only its opacity and blur leave that line.
constexpr std::array<Key, 5> incomingKeys{{
    {0, -330, 1, 1, 0, 4},
    {0.08, -330 + (-120 + 330) * (0.08 / 0.36), 1 + (0.5 - 1) * (0.08 / 0.36), 1 + (0.92 - 1) * (0.08 / 0.36),
     1, 0},
    {0.36, -120, 0.5, 0.92, 1, 0},
    {0.46, 0, 0, 0.25, 0, 8},
    {1, 0, 0, 0.25, 0, 8},
}};

// Invisible until 0.46, the key at which the incoming word reaches opacity 0, so a pair's two
// words never show together.
constexpr std::array<Key, 5> outgoingKeys{{
    {0, 0, 0, 0.25, 0, 8},
    {0.46, 0, 0, 0.25, 0, 8},
    {0.56, 120, 0.5, 0.92, 1, 0},
    {0.9, 330, 1, 1, 1, 0},
    {1, 340, 1, 1, 0, 4},
}};

double mix(double a, double b, double f) {
    return a + (b - a) * f;
}

} // namespace

double OnboardingWordFlow::phase(double seconds, int index) {
    // Pair 3 starts at 2.5 s, so at 4 s its phase is 1.5 / 5 = 0.3.
    const double offset = index * cycle / 6;
    if (seconds > offset)
        return std::fmod(seconds - offset, cycle) / cycle;
    return 0;
}

OnboardingWordFlow::Frame OnboardingWordFlow::frame(Role role, double phase, double lane) {
    const std::span<const Key> keys =
        role == Role::incoming ? std::span<const Key>(incomingKeys) : std::span<const Key>(outgoingKeys);
    const double p = std::clamp(phase, 0.0, 1.0);
    Key value = keys.back();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key& k = keys[i];
        if (k.at < p)
            continue;
        if (i == 0 || p == k.at) {
            value = k;
        } else {
            const Key& j = keys[i - 1];
            // Incoming at 0.41 is halfway from 0.36 to 0.46: x −60, lane factor 0.25, scale 0.585,
            // opacity 0.5, blur 4.
            const double f = (p - j.at) / (k.at - j.at);
            value = {p,
                     mix(j.x, k.x, f),
                     mix(j.laneFactor, k.laneFactor, f),
                     mix(j.scale, k.scale, f),
                     mix(j.opacity, k.opacity, f),
                     mix(j.blur, k.blur, f)};
        }
        break;
    }
    return {value.x, lane * value.laneFactor, value.scale, value.opacity, value.blur};
}

} // namespace corvane
