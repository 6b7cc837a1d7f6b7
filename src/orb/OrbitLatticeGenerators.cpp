// Generators whose dots lie on orbits or on a latitude-longitude lattice: orbits, globe, cube, wave.
#include "orb/OrbGenerators.h"
#include "orb/OrbMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::orb {

namespace {

constexpr double pi = std::numbers::pi;

// Dots on ring i of a lattice of `rings` latitude steps (rings + 1 rings, both poles included).
int ringDots(double lonDensity, double latitude) {
    // A ring's circumference shrinks with the cosine of its latitude, so the dots stay about
    // evenly spaced: a density of 44 puts 44 on the equator and 22 at 60 degrees. The minimum of 1
    // keeps a dot at each pole.
    return std::max(1, roundCount(lonDensity * std::fabs(std::cos(latitude))));
}

} // namespace

// Draws orbitN tilted circles, each as a ring of faint dots with a few stronger ones travelling on
// it. Radius, plane, speed and starting angle come from hashes of the orbit's index, so an orbit
// keeps its shape from frame to frame and only t moves it.
OrbFrame frameOrbits(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double rs = radiusScale(size, option(opts, "rsPow", 0.6));
    const int orbitN = truncCount(option(opts, "orbitN", 12));
    const int ghostN = truncCount(option(opts, "ghostN", 40));
    const double ghostR = option(opts, "ghostR", 0.9);
    const double ghostA = option(opts, "ghostA", 0.5);
    const int particles = truncCount(option(opts, "particles", 3));
    const double partR = option(opts, "partR", 1.2);
    const double partRDepth = option(opts, "partRDepth", 1.6);

    // Radius 1, because the points handed over are already in canvas units; their depth is too, so
    // it is divided by rho further down.
    const Projection project(0.12 * t, 0.3, 1, c);
    std::vector<Dot> dots;
    dots.reserve(std::size_t(orbitN) * std::size_t(ghostN + particles));
    for (int i = 0; i < orbitN; ++i) {
        const double h1 = hashD(i, 1.7);
        const double h2 = hashD(i, 5.2);
        const double h3 = hashD(i, 8.9);
        const double rho = c * 0.82 * (0.45 + 0.52 * h1);
        // The arc cosine spreads the orbit normals evenly over the sphere; a uniform angle would
        // crowd them at the poles.
        const double theta = std::acos(2 * h2 - 1);
        const double phi = 2 * pi * h1;
        const double nx = std::sin(theta) * std::cos(phi);
        const double ny = std::cos(theta);
        const double nz = std::sin(theta) * std::sin(phi);
        // Keeps the divisions below finite when the normal points along z and nx and ny are both
        // 0.
        const double L = std::max(std::sqrt(nx * nx + ny * ny), 0.000001);
        // u1 and u2 are unit vectors at right angles to the normal and to each other, so cos E ·
        // u1 + sin E · u2 traces the orbit's circle.
        const double u1[3] = {-ny / L, nx / L, 0};
        const double u2[3] = {-nz * nx / L, -nz * ny / L, (nx * nx + ny * ny) / L};
        const auto at = [&](double E) {
            const double ce = std::cos(E);
            const double se = std::sin(E);
            return project(rho * (ce * u1[0] + se * u2[0]), rho * (ce * u1[1] + se * u2[1]),
                           rho * (ce * u1[2] + se * u2[2]));
        };
        for (int j = 0; j < ghostN; ++j) {
            const auto p = at(2 * pi * j / ghostN);
            // Maps depth from −rho...rho to 0...1, so with a ghostA of 0.5 the opacity runs from
            // 0.2 at the back to 0.5 in front.
            const double k = (p.depth / rho + 1) / 2;
            dots.push_back({p.x, p.y, p.depth, rs * ghostR, 0.72, ghostA * (0.4 + 0.6 * k)});
        }
        // The hash picks direction as well as speed: 0.525 to 0.8 forwards, 0.25 to 0.525
        // backwards.
        const double omega = h3 > 0.5 ? 0.25 + 0.55 * h3 : -(0.25 + 0.55 * h3);
        for (int j = 0; j < particles; ++j) {
            const auto p = at(6 * h2 + omega * t + 2 * pi * j / particles);
            const double k = (p.depth / rho + 1) / 2;
            dots.push_back({p.x, p.y, p.depth, rs * (partR + partRDepth * k), 0.3 - 0.22 * k, 1});
        }
    }
    return finalizeFrame(std::move(dots), {}, option(opts, "rMin", 0.3));
}

OrbFrame frameGlobe(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double rs = radiusScale(size, option(opts, "rsPow", 0.6));
    const auto scan = opts.find("scanMul");
    // Without scanMul the speed is 1.7, the same as a scanMul of 1 would give; 4.08 gives 5.396.
    const double s = scan == opts.end() ? 1.7 : 1.2 * scan->second + 0.5;
    const double dimBase = option(opts, "dimBase", 1);
    const int N = truncCount(option(opts, "latRings", 17));
    const double lonDensity = option(opts, "lonDensity", 44);
    const double rBase = option(opts, "rBase", 0.6);
    const double rDepth = option(opts, "rDepth", 1.7);
    const double rBoost = option(opts, "rBoost", 1);
    const double inkFar = option(opts, "inkFar", 0.62);
    const double inkSpan = option(opts, "inkSpan", 0.54);

    const Projection project(0.5 * t, 0.4 + 0.06 * std::sin(0.35 * t), 0.82 * c, c);
    const double g = s * t;
    std::vector<Dot> dots;
    // No ring at all without a latitude step (the latitude would be 0/0).
    for (int i = 0; N > 0 && i <= N; ++i) {
        const double lambda = pi * i / N - pi / 2;
        const int m = ringDots(lonDensity, lambda);
        const double cl = std::cos(lambda);
        const double sl = std::sin(lambda);
        for (int j = 0; j < m; ++j) {
            const double mu = 2 * pi * j / m;
            const auto p = project(cl * std::cos(mu), sl, cl * std::sin(mu));
            const double k = (p.depth + 1) / 2;
            // A dot is at the centre of the scanning band when 0.5 t + mu equals g, so over the
            // lattice the band travels at s − 0.5. Wrapping the difference lets it cross the 2π
            // seam unbroken.
            const double delta = angleDelta(0.5 * t + mu, g);
            // Falls to about 0.61 at 0.3 radians from the centre and 0.14 at 0.6.
            const double F = std::exp(-delta * delta / 0.18);
            const double lit = std::max(p.depth, 0.0);
            dots.push_back({p.x, p.y, p.depth, rs * (rBase + rDepth * k + rBoost * F * lit),
                            inkFar - inkSpan * k, dimBase + (1 - dimBase) * std::min(F * lit, 1.0)});
        }
    }
    return finalizeFrame(std::move(dots), {}, option(opts, "rMin", 0.3));
}

// Derives the moves from their index, so each frame gets the same list for the same n. A move
// turns one slab of the sphere by a quarter turn, either way, about one axis.
std::vector<CubeMove> makeCubeMoves(int n) {
    std::vector<CubeMove> moves;
    moves.reserve(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        CubeMove m;
        m.axis = std::min(int(std::floor(3 * hashD(i, 2.3))), 2);
        const int q = std::min(int(std::floor(4 * hashD(i, 5.9))), 3);
        // Four slabs of width 0.5 cover −1...1: q = 2 gives 0 to 0.5.
        m.lo = 0.5 * q - 1;
        m.hi = m.lo + 0.5;
        m.ang = hashD(i, 7.7) < 0.5 ? pi / 2 : -pi / 2;
        moves.push_back(m);
    }
    return moves;
}

// Plays n moves one after another, takes them back in reverse order, rests for the pause, and
// repeats. Zero progress for all moves is the resting state, which the early returns hand back.
SolveCycle solveCycle(double t, int n, double moveDur, double pause) {
    SolveCycle cycle;
    cycle.progress.assign(std::size_t(std::max(n, 0)), 0.0);
    const double T = moveDur * 2 * n;
    const double period = pause + T;
    if (n <= 0 || !(moveDur > 0) || !(period > 0))
        return cycle;
    double u = std::fmod(t, period);
    if (u < 0) // a time before the epoch still falls inside the cycle
        u += period;
    if (!(u < T)) // the rest at the end of the cycle (or a time that is not a number)
        return cycle;
    // Rounding can put u / moveDur on 2n just below the period's end: stay on the last step.
    const int s = std::min(int(std::floor(u / moveDur)), 2 * n - 1);
    const double f = (u - moveDur * s) / moveDur;
    // Eases out and finishes at 70% of the step, then holds: f = 0.35 gives 1 − 0.5³ = 0.875.
    const double e = 1 - std::pow(1 - std::min(f / 0.7, 1.0), 3);
    if (s < n) {
        std::fill(cycle.progress.begin(), cycle.progress.begin() + s, 1.0);
        cycle.progress[std::size_t(s)] = e;
        cycle.active = s;
    } else {
        // With n = 14, step 14 undoes move 13 and step 27 undoes move 0. The last move applied has
        // to go first, because turns about different axes do not commute.
        const int back = 2 * n - 1 - s;
        std::fill(cycle.progress.begin(), cycle.progress.begin() + back, 1.0);
        cycle.progress[std::size_t(back)] = 1 - e;
        cycle.active = back;
    }
    return cycle;
}

OrbFrame frameCube(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double rs = radiusScale(size, option(opts, "rsPow", 0.6));
    const int n = truncCount(option(opts, "moveCount", 14));
    const int rings = truncCount(option(opts, "latRings", 15));
    const double lonDensity = option(opts, "lonDensity", 40);
    const double rBase = option(opts, "rBase", 0.6);
    const double rDepth = option(opts, "rDepth", 1.7);
    const double rActive = option(opts, "rActive", 0.3);
    const double inkFar = option(opts, "inkFar", 0.62);
    const double inkSpan = option(opts, "inkSpan", 0.54);

    const Projection project(0.55 * t, 0.35 + 0.1 * std::sin(0.9 * t), 0.82 * c, c);
    const std::vector<CubeMove> moves = makeCubeMoves(n);
    const SolveCycle cycle = solveCycle(t, n, cubeMoveDuration, cubePause);
    // Turn angles of the moves under way, computed once per frame.
    std::vector<double> cosA(moves.size());
    std::vector<double> sinA(moves.size());
    for (std::size_t x = 0; x < moves.size(); ++x) {
        cosA[x] = std::cos(cycle.progress[x] * moves[x].ang);
        sinA[x] = std::sin(cycle.progress[x] * moves[x].ang);
    }
    std::vector<Dot> dots;
    for (int i = 0; rings > 0 && i <= rings; ++i) {
        const double lambda = pi * i / rings - pi / 2;
        const int m = ringDots(lonDensity, lambda);
        const double cl = std::cos(lambda);
        const double sl = std::sin(lambda);
        for (int j = 0; j < m; ++j) {
            const double mu = 2 * pi * j / m;
            double p[3] = {cl * std::cos(mu), sl, cl * std::sin(mu)};
            bool active = false;
            // Moves run in list order, and each tests its slab against the position the earlier
            // moves left, so a dot can pass from slab to slab.
            for (std::size_t x = 0; x < moves.size(); ++x) {
                const CubeMove& mv = moves[x];
                const double v = p[mv.axis];
                // Half-open bounds put a dot on a border into one slab only. A coordinate of
                // exactly 1 falls in none, which does not matter: on the unit sphere that dot sits
                // on the axis and would not move.
                if (!(cycle.progress[x] > 0) || !(mv.lo <= v && v < mv.hi))
                    continue;
                if (int(x) == cycle.active)
                    active = true;
                const double ca = cosA[x];
                const double sa = sinA[x];
                if (mv.axis == 0) {
                    const double y = ca * p[1] - sa * p[2];
                    const double z = ca * p[2] + sa * p[1];
                    p[1] = y;
                    p[2] = z;
                } else if (mv.axis == 1) {
                    const double x0 = ca * p[0] + sa * p[2];
                    const double z = ca * p[2] - sa * p[0];
                    p[0] = x0;
                    p[2] = z;
                } else {
                    const double x0 = ca * p[0] - sa * p[1];
                    const double y = ca * p[1] + sa * p[0];
                    p[0] = x0;
                    p[1] = y;
                }
            }
            const auto q = project(p[0], p[1], p[2]);
            const double k = (q.depth + 1) / 2;
            // Dots of the turning slab are larger and darker. In front their white can reach 0.62
            // − 0.54 − 0.14 = −0.06, which orbColour takes as 0.
            dots.push_back({q.x, q.y, q.depth, rs * (rBase + rDepth * k + (active ? rActive : 0)),
                            inkFar - inkSpan * k - (active ? 0.14 : 0), 1});
        }
    }
    return finalizeFrame(std::move(dots), {}, option(opts, "rMin", 0.3));
}

OrbFrame frameWave(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double rs = radiusScale(size, option(opts, "rsPow", 0.6));
    const int N = truncCount(option(opts, "rings", 15));
    const double lonDensity = option(opts, "lonDensity", 40);
    const double rBase = option(opts, "rBase", 0.6);
    const double rDepth = option(opts, "rDepth", 1.7);

    const Projection project(0.18 * t, 0.38, 1, c);
    const double R0 = 0.874 * c;
    std::vector<Dot> dots;
    for (int i = 0; N > 0 && i <= N; ++i) {
        const double lambda = pi * i / N - pi / 2;
        // The weights add up to 1, so w stays in −1...1. The terms run through the rings in
        // opposite directions, the first towards higher i, the second towards lower.
        const double w = 0.62 * std::sin(2.1 * t - 0.52 * i) + 0.38 * std::sin(1.27 * t + 0.83 * i);
        const double crest = std::max(w, 0.0);
        // Gives 0.775 to 0.985 of R0, so the sphere stays within about 0.861 c of the centre.
        const double Ri = R0 * (0.88 + 0.105 * w);
        const double swell = 1 + 0.4 * crest;
        const double shade = 0.1 * crest;
        const int m = ringDots(lonDensity, lambda);
        const double cl = std::cos(lambda);
        const double sl = std::sin(lambda);
        for (int j = 0; j < m; ++j) {
            const double mu = 2 * pi * j / m;
            const auto p = project(Ri * cl * std::cos(mu), Ri * sl, Ri * cl * std::sin(mu));
            const double k = (p.depth / R0 + 1) / 2;
            // Only outward crests enlarge dots, by up to 1.4 times, and darken them, by up to 0.1;
            // the white still ends just above 0, at about 0.004.
            dots.push_back(
                {p.x, p.y, p.depth, rs * swell * (rBase + rDepth * k), 0.66 - 0.56 * k - shade, 1});
        }
    }
    return finalizeFrame(std::move(dots), {}, option(opts, "rMin", 0.3));
}

} // namespace corvane::orb
