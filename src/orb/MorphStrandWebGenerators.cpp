// Generators of nodes, strands, bands and outlines: web, braid, ribbon (and ring), morph.
#include "orb/OrbGenerators.h"
#include "orb/OrbMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace corvane::orb {

namespace {

constexpr double pi = std::numbers::pi;

using Vec3 = std::array<double, 3>;

double length(const Vec3& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The faint dotted shell of the braid and the ribbon: ghostN Fibonacci points on a sphere of radius Rs.
void appendShell(std::vector<Dot>& dots, const Projection& project, int ghostN, double Rs, double rs) {
    for (int i = 0; i < ghostN; ++i) {
        const Vec3 d = fibDir(i, ghostN);
        const auto p = project(Rs * d[0], Rs * d[1], Rs * d[2]);
        // The points are already scaled by Rs, so dividing the depth by Rs brings k to 0 at the
        // back and 1 at the front.
        const double k = (p.depth / Rs + 1) / 2;
        dots.push_back({p.x, p.y, p.depth, 0.8 * rs, 0.78, 0.1 + 0.22 * k});
    }
}

} // namespace

// Nodes are placed and projected first, because links, node dots and signals all read the same two
// arrays. The projection carries the radius and receives unit vectors, so depths need no division
// by a radius here.
OrbFrame frameWeb(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double spread = option(opts, "spread", 1);
    const double rs = radiusScale(size, option(opts, "rsPow", 0.6));
    const int N = truncCount(option(opts, "nodeN", 30));
    const double thr = option(opts, "thr", 0.72);
    const double nodeR = option(opts, "nodeR", 1.4);
    const double nodeRDepth = option(opts, "nodeRDepth", 1.8);
    const double lineW = option(opts, "lineW", 0.8);
    const int signals = truncCount(option(opts, "signals", 5));

    const Projection project(0.12 * t, 0.32, 0.8 * c * spread, c);
    std::vector<Vec3> nodes(static_cast<std::size_t>(N));
    std::vector<Projection::Point> screen(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) {
        const Vec3 b = fibDir(i, N);
        // Noise lies between 0 and 1, so each coordinate shifts by at most 0.3 and the whole
        // vector by at most about 0.52. That keeps its length well above zero for the division
        // below.
        const double x1 = vnoise(0.31 * i + 9, 0.24 * t);
        const double x2 = vnoise(0.53 * i + 27, 0.21 * t);
        const double x3 = vnoise(0.77 * i + 55, 0.27 * t);
        Vec3 p{b[0] + 0.6 * (x1 - 0.5), b[1] + 0.6 * (x2 - 0.5), b[2] + 0.6 * (x3 - 0.5)};
        const double len = length(p);
        nodes[std::size_t(i)] = {p[0] / len, p[1] / len, p[2] / len};
        const Vec3& n = nodes[std::size_t(i)];
        screen[std::size_t(i)] = project(n[0], n[1], n[2]);
    }
    std::vector<Line> lines;
    const double width = std::max(rs * lineW, 0.6);
    for (int p = 0; p + 1 < N; ++p) {
        for (int q = p + 1; q < N; ++q) {
            const Vec3& a = nodes[std::size_t(p)];
            const Vec3& b = nodes[std::size_t(q)];
            const double e = length({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
            // Negated so that a NaN distance is skipped too. A thr of zero or less links nothing,
            // so the division by thr below never sees zero.
            if (!(e < thr))
                continue;
            const auto& sp = screen[std::size_t(p)];
            const auto& sq = screen[std::size_t(q)];
            // A link fades as it stretches and as it recedes: with e = 0.36, thr = 0.72 and both
            // ends at depth 1, the opacity is 0.5 * 0.85 = 0.425.
            lines.push_back({sp.x, sp.y, sq.x, sq.y, 0.42,
                             (1 - e / thr) * (0.3 + 0.55 * ((sp.depth + sq.depth) / 2 + 1) / 2), width});
        }
    }
    std::vector<Dot> dots;
    dots.reserve(std::size_t(N + signals));
    for (int i = 0; i < N; ++i) {
        const double pulse = std::sin(1.4 * t + 2.7 * i);
        const auto& s = screen[std::size_t(i)];
        const double k = (s.depth + 1) / 2;
        dots.push_back(
            {s.x, s.y, s.depth, rs * (1 + 0.25 * pulse) * (nodeR + nodeRDepth * k), 0.55 - 0.45 * k, 1});
    }
    for (int s = 0; N > 0 && s < signals; ++s) {
        // The whole part g numbers the signal's current trip and the fraction is its progress.
        // Hashing g and s keeps both end nodes fixed for one trip of about 1.8 s, without stored
        // state.
        const double phase = 0.55 * t + 7.31 * s;
        const double g = std::floor(phase);
        // hashD lies in [0, 1); the clamp only guards against a time that is not a number.
        const int i1 = std::clamp(int(std::floor(N * hashD(g, 3.1 * s + 1.7))), 0, N - 1);
        const int i2 = std::clamp(int(std::floor(N * hashD(g, 5.7 * s + 4.2))), 0, N - 1);
        if (i1 == i2)
            continue;
        const double f = phase - g;
        const Vec3& a = nodes[std::size_t(i1)];
        const Vec3& b = nodes[std::size_t(i2)];
        // The straight path is pushed back out to the sphere: {1, 0, 0} and {0, 1, 0} at f = 0.5
        // give about {0.71, 0.71, 0}. The floor on the length prevents a division by zero between
        // opposite nodes.
        const Vec3 m{lerp(a[0], b[0], f), lerp(a[1], b[1], f), lerp(a[2], b[2], f)};
        const double len = std::max(length(m), 0.000001);
        const auto p = project(m[0] / len, m[1] / len, m[2] / len);
        const double k = (p.depth + 1) / 2;
        dots.push_back({p.x, p.y, p.depth, rs * (1.5 * nodeR + nodeRDepth * k), 0.05, 0.5 + 0.5 * k});
    }
    return finalizeFrame(std::move(dots), std::move(lines), option(opts, "rMin", 0.3));
}

OrbFrame frameBraid(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double rs = radiusScale(size, option(opts, "rsPow", 0.6));
    const int ghostN = truncCount(option(opts, "ghostN", 150));
    const int strandN = truncCount(option(opts, "strandN", 52));
    const double turns = option(opts, "turns", 3);
    const double rBase = option(opts, "rBase", 1.2);
    const double rDepth = option(opts, "rDepth", 1.8);

    const Projection project(0.4 * t, 0.3, 1, c);
    const double Rs = 0.76 * c;
    std::vector<Dot> dots;
    dots.reserve(std::size_t(ghostN + 3 * strandN));
    appendShell(dots, project, ghostN, Rs, rs);
    for (int s = 0; s < 3; ++s) {
        const double phiS = 2 * pi * s / 3;
        for (int j = 0; j < strandN; ++j) {
            // Each bead runs from -0.96 to 0.96 in about 22 s, then starts again at the first end.
            // At t = 0, bead 13 of 52 gets 0.96 * (2 * 0.25 - 1) = -0.48.
            const double v = 0.96 * (2 * frac(0.045 * t + double(j) / strandN) - 1);
            const double o = turns * pi * v;
            const double b = 1 + 0.075 * std::sin(0.8 * t + 2 * phiS + 2 * o);
            const double beta = phiS + o;
            // Together with the height Rs * v * b, this radius puts the bead on a sphere of radius
            // Rs * b, so b swells the strand by up to 7.5% either way.
            const double rho = Rs * std::sqrt(std::max(1 - v * v, 0.0)) * b;
            const auto p = project(rho * std::cos(beta), Rs * v * b, rho * std::sin(beta));
            const double k = (p.depth / Rs + 1) / 2;
            // Beads with |v| above 0.9 fade, down to 40% at 0.96, which softens the jump from one
            // end to the other.
            dots.push_back({p.x, p.y, p.depth, rs * (rBase + rDepth * k), 0.55 - 0.45 * k,
                            std::min((1 - std::fabs(v)) / 0.1, 1.0) * (0.45 + 0.55 * k)});
        }
    }
    return finalizeFrame(std::move(dots), {}, option(opts, "rMin", 0.3));
}

OrbFrame frameRibbon(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double spin = option(opts, "spin", 1);
    const double faceOnOption = option(opts, "faceOn", 0);
    const bool faceOn = faceOnOption != 0;
    const double rs = radiusScale(size, option(opts, "rsPow", 0.6));
    const int ghostN = truncCount(option(opts, "ghostN", 150));
    const double wobMul = option(opts, "wobMul", 1);
    const int L = std::max(roundCount(option(opts, "lanes", 5) * option(opts, "bandMul", 1)), 1);
    const int segs = truncCount(option(opts, "segs", 88));
    const double rBase = option(opts, "rBase", 1.1);
    const double rDepth = option(opts, "rDepth", 1.7);

    const Projection project(0.1 * t * spin, 0.3, 1, c);
    const double Rs = 0.78 * c;
    std::vector<Dot> dots;
    dots.reserve(std::size_t(ghostN) + std::size_t(L) * std::size_t(segs));
    appendShell(dots, project, ghostN, Rs, rs);

    const double gamma = 0.24 * t * spin;
    const double beta = faceOn ? -0.3 : 0.55 + 0.3 * spin * std::sin(0.18 * t);
    const double cg = std::cos(gamma);
    const double sg = std::sin(gamma);
    const double cb = std::cos(beta);
    const double sb = std::sin(beta);
    // The three vectors have unit length and stand at right angles: e1 and e2 span the plane of
    // the band, e3 is its normal.
    const Vec3 e1{cg, 0, sg};
    const Vec3 e2{-sg * sb, cb, cg * sb};
    const Vec3 e3{-sg * cb, -sb, cg * cb};
    // W reaches at most 0.23 * wobMul, and the face-on ring is shrunk to allow for 85% of that.
    // With wobMul = 1 its peaks come to Rs * 1.23 / 1.1955, about 3% beyond the shell.
    const double Rb = faceOn ? Rs / (1 + 0.85 * 0.23 * wobMul) : Rs;
    const double h0 = (L - 1) / 2.0;
    for (int i = 0; i < L; ++i) {
        // F grows from the centre lane to the edges: five lanes give 1, 0.5, 0, 0.5, 1. The second
        // branch avoids dividing by zero for a single lane and gives 0.5 to both of two lanes.
        const double F = h0 >= 1 ? std::fabs(i - h0) / h0 : std::fabs(i - h0);
        const double laneOffset = 0.075 * (i - h0);
        for (int j = 0; j < segs; ++j) {
            const double G = 2 * pi * j / segs;
            // The multiples of G, 3 here and 5 below, must be whole numbers, or the waves would
            // not meet where the ring closes.
            const double U = std::sin(0.22 * i + 3 * G - 1.7 * t);
            const double H = std::sin(1.1 * t + 5 * G);
            const double W = wobMul * (0.07 * H + 0.16 * U);
            const double M = faceOn ? Rb * (1 + W) : Rb;
            const double h = faceOn ? laneOffset : laneOffset + W;
            const double cG = std::cos(G);
            const double sG = std::sin(G);
            const Vec3 q{cG * e1[0] + sG * e2[0] + h * e3[0], cG * e1[1] + sG * e2[1] + h * e3[1],
                         cG * e1[2] + sG * e2[2] + h * e3[2]};
            // With perpendicular unit axes this equals sqrt(1 + h * h), so it is at least 1.
            // Dividing by it bends the lanes onto a sphere of radius M.
            const double len = length(q);
            const auto p = project(M * q[0] / len, M * q[1] / len, M * q[2] / len);
            const double k = (p.depth / Rs + 1) / 2;
            dots.push_back({p.x, p.y, p.depth, rs * (1 - 0.25 * F) * (rBase + rDepth * k),
                            0.52 - 0.44 * k + 0.18 * F, 0.4 + 0.6 * k});
        }
    }
    return finalizeFrame(std::move(dots), {}, option(opts, "rMin", 0.3));
}

PolyPath::PolyPath(std::vector<std::pair<double, double>> vertices) : verts(std::move(vertices)) {
    for (std::size_t i = 0; i < verts.size(); ++i) {
        const auto& a = verts[i];
        const auto& b = verts[(i + 1) % verts.size()];
        segLengths.push_back(std::hypot(b.first - a.first, b.second - a.second));
        total += segLengths.back();
    }
}

// Takes off whole sides until the remaining length fits in one. On the square, u = 0.25 is 0.4 of
// 1.6: the first side uses 0.2, and half of the next side gives (0.2, 0).
std::pair<double, double> PolyPath::point(double u) const {
    if (segLengths.empty())
        return {0, 0};
    double l = u * total;
    std::size_t i = 0;
    while (segLengths[i] < l && i + 1 < segLengths.size()) {
        l -= segLengths[i];
        ++i;
    }
    const double side = segLengths[i];
    const double s = side == 0 ? 0 : std::min(l / side, 1.0);
    const auto& a = verts[i];
    const auto& b = verts[(i + 1) % verts.size()];
    return {a.first + (b.first - a.first) * s, a.second + (b.second - a.second) * s};
}

const PolyPath& morphTriangle() {
    static const PolyPath path({{0, -0.26}, {0.24, 0.16}, {-0.24, 0.16}});
    return path;
}

// The extra vertex in the middle of the top edge makes this path start at the top, as the circle
// and the triangle do. Equal u then means a similar direction on each outline, so blending does
// not twist the shape.
const PolyPath& morphSquare() {
    static const PolyPath path({{0, -0.2}, {0.2, -0.2}, {0.2, 0.2}, {-0.2, 0.2}, {-0.2, -0.2}});
    return path;
}

MorphTiming morphTiming(double t) {
    constexpr double period = morphStep * morphShapes;
    // fmod keeps the sign of t, so t = -1 stays -1 and then becomes 5.9, which is 1.3 s into shape
    // 2. An infinite t gives NaN and ends as 0 below.
    double u = std::fmod(t, period);
    if (u < 0) // a time before the epoch still falls inside the cycle
        u += period;
    if (!(u >= 0)) // not a number
        u = 0;
    MorphTiming m;
    // Rounding can put u / step on 3 just below the period's end: stay on the last shape.
    m.shape = std::min(int(std::floor(u / morphStep)), morphShapes - 1);
    m.local = u - morphStep * m.shape;
    if (m.local > 1.4) {
        // Smoothstep over the last 0.9 s, level at both ends: t = 4.15 is 1.85 s into shape 1, so
        // x = 0.5 and blend = 0.5.
        const double x = (m.local - 1.4) / 0.9;
        m.blend = x * x * (3 - 2 * x);
    }
    return m;
}

namespace {
std::pair<double, double> morphPoint(int shape, double u) {
    switch (shape) {
    case 1:
        return morphTriangle().point(u);
    case 2:
        return morphSquare().point(u);
    default: {
        const double A = 2 * pi * u - pi / 2;
        return {morphCircleRadius * std::cos(A), morphCircleRadius * std::sin(A)};
    }
    }
}
} // namespace

OrbFrame frameMorph(double size, double t, const OrbOptions& opts) {
    const double c = size / 2;
    const double spread = option(opts, "spread", 1);
    const double iconD = option(opts, "iconD", 1);
    const double rDot = option(opts, "rDot", 0.021);

    const MorphTiming timing = morphTiming(t);
    const int from = timing.shape;
    const int to = (timing.shape + 1) % morphShapes;
    constexpr int samples = 160;
    std::array<std::pair<double, double>, samples> P;
    for (int i = 0; i < samples; ++i) {
        const double u = double(i) / samples;
        const auto F = morphPoint(from, u);
        const auto T = morphPoint(to, u);
        P[std::size_t(i)] = {spread * (F.first + timing.blend * (T.first - F.first)),
                             spread * (F.second + timing.blend * (T.second - F.second))};
    }
    // Blending leaves the samples unevenly spaced, so the mixed outline is measured again and the
    // dots are placed by length along it, not by u.
    std::array<double, samples> sides;
    double perimeter = 0;
    for (int i = 0; i < samples; ++i) {
        const auto& a = P[std::size_t(i)];
        const auto& b = P[std::size_t((i + 1) % samples)];
        sides[std::size_t(i)] = std::hypot(b.first - a.first, b.second - a.second);
        perimeter += sides[std::size_t(i)];
    }
    const int Nd = std::max(roundCount(34 * iconD), 6);
    const double rr = std::max(size * spread * 1.35 * rDot, 0.35);
    const double breathing = 1 + 0.02 * std::sin(3.1 * timing.local);
    std::vector<Dot> dots;
    dots.reserve(std::size_t(Nd));
    std::size_t j = 0;
    double walked = 0;
    for (int p = 0; p < Nd; ++p) {
        const double C = perimeter * p / Nd;
        // C only grows with p, so j and walked carry on from the previous dot and one pass over
        // the sides is enough. The bound 158 is samples - 2, which keeps j within the arrays;
        // change the two together.
        while (j <= 158 && C > walked + sides[j]) {
            walked += sides[j];
            ++j;
        }
        const double f = sides[j] == 0 ? 0 : std::min((C - walked) / sides[j], 1.0);
        const auto& a = P[j];
        const auto& b = P[(j + 1) % samples];
        const double qx = a.first + (b.first - a.first) * f;
        const double qy = a.second + (b.second - a.second) * f;
        dots.push_back({c + size * breathing * qx, c + size * breathing * qy, 0, rr, 0.1, 1});
    }
    return finalizeFrame(std::move(dots), {}, option(opts, "rMin", 0.3));
}

} // namespace corvane::orb
