/*
 * Works out one word's opacity, offset and blur from its place in a repeating cycle of `count`
 * turns.
 */
#include "design/StatusCycle.h"

#include <cmath>

namespace corvane {

StatusCycle::Appearance StatusCycle::appearance(int index, int count, double seconds) {
    if (count < 2)
        return {1, 0, 0};
    const double period = count * step;
    double local = std::fmod(seconds - index * step, period);
    // fmod keeps the sign: word 1 of 3 at 0 s gives −0.9, which becomes 1.8, so it is gone.
    if (local < 0)
        local += period;
    if (local < fadeInEnd) {
        const double u = local / fadeInEnd;
        return {u, rise * (1 - u), blur * (1 - u)};
    }
    if (local < holdEnd)
        return {1, 0, 0};
    if (local < fadeOutEnd) {
        const double u = (local - holdEnd) / (fadeOutEnd - holdEnd);
        return {1 - u, -rise * u, blur * u};
    }
    return gone;
}

} // namespace corvane
