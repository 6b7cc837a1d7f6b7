#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::orb {

// One frame of the orb: round dots and straight segments on a square canvas of side `size` (64 or 20
// units), origin top-left, y down. Frames are rebuilt from nothing for every displayed frame.

// A filled disc. `white` is the grey on a light ground (0 black ... 1 white; the dark theme paints
// 1 − white; values slightly outside 0...1 occur and are clamped when painted); `a` the opacity; `z` the
// depth, larger is nearer, used only to order the dots.
struct Dot {
    double x = 0;
    double y = 0;
    double z = 0;
    double r = 0;
    double white = 0;
    double a = 0;
    bool operator==(const Dot&) const = default;
};

// A stroked segment of width `w`, coloured like a dot.
struct Line {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double white = 0;
    double a = 0;
    double w = 0;
    bool operator==(const Line&) const = default;
};

// Lines are painted first, in order, then dots in order (later dots cover earlier ones).
struct OrbFrame {
    std::vector<Dot> dots;
    std::vector<Line> lines;
    bool operator==(const OrbFrame&) const = default;
};

// The options a generator reads (counts stored as whole doubles). A missing key takes the generator's
// own default.
using OrbOptions = std::map<std::string, double, std::less<>>;

} // namespace corvane::orb
