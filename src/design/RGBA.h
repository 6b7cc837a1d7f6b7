#pragma once

#include <QColor>
#include <QtGlobal>
#include <cstddef>

namespace corvane {

// The colour value of every design token and of every colour a view receives. Components are sRGB
// display values (not linear light), straight alpha, stored and used unclamped. A colour becomes a
// QColor only where it is drawn (toQColor), with no conversion besides that.
struct RGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // 0xRRGGBB; bits above the low 24 are ignored.
    static constexpr RGBA hex(quint32 rgb, double alpha = 1.0) {
        return {double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0,
                double(rgb & 0xFF) / 255.0, alpha};
    }

    static const RGBA white;
    static const RGBA black;
    static const RGBA clear;

    // The same colour with its alpha replaced (not multiplied).
    constexpr RGBA opacity(double newAlpha) const { return {red, green, blue, newAlpha}; }

    // WCAG 2.0 relative luminance (threshold 0.03928); alpha is ignored.
    double relativeLuminance() const;
    // (lighter + 0.05) / (darker + 0.05): symmetric, 1 to 21, alphas ignored (composite first).
    double contrastRatio(const RGBA& other) const;
    // This colour laid over an opaque backdrop (the backdrop's alpha is not used); the result is opaque.
    RGBA composited(const RGBA& backdrop) const;
    // Source-over of this colour on top of a possibly translucent one; (0, 0, 0, 0) when nothing is left.
    RGBA over(const RGBA& below) const;

    bool operator==(const RGBA&) const = default;
};

inline constexpr RGBA RGBA::white{1, 1, 1, 1};
inline constexpr RGBA RGBA::black{0, 0, 0, 1};
inline constexpr RGBA RGBA::clear{0, 0, 0, 0};

// The drawing colour: sRGB, components unchanged, alpha as opacity.
QColor toQColor(const RGBA& colour);

size_t qHash(const RGBA& colour, size_t seed = 0) noexcept;

} // namespace corvane
