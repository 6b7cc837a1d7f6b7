/*
 * Defines the dark and light colour sets as two shared constants and picks the backdrop that goes
 * with a palette. Each set is built on the first call to its accessor and returned by reference,
 * so callers read the same object. The backdrop depends on the isDark flag alone, so a modified
 * copy gets the backdrop of the palette it came from unless it changes that flag.
 */
#include "design/CorvanePalette.h"

#include "design/CorvaneWindowPalette.h"

namespace corvane {

namespace {
// Leaving out alpha gives an opaque colour, so a translucent role must pass one.
constexpr RGBA h(quint32 rgb, double alpha = 1.0) {
    return RGBA::hex(rgb, alpha);
}
constexpr RGBA white(double alpha) {
    return RGBA::white.opacity(alpha);
}
} // namespace

// Dark surfaces are mostly built from white at low alpha, so cards, tracks and hover fills lighten
// whatever lies beneath them.
const CorvanePalette& CorvanePalette::graphite() {
    // Designated initializers must follow the declaration order in the struct, so a new role goes
    // at the matching place here and in givre. A role left out still compiles but takes its
    // default: glowOpacity would be 0 and a gradient list would be empty, breaking the rule that
    // every list holds a colour. The static is initialised once even when several threads make the
    // first call.
    static const CorvanePalette palette{
        .textPrimary = h(0xF2F2F7),
        .textStrong = h(0xFFFFFF),
        .textBody = h(0xE4E4EE),
        .textSecondary = h(0xC9C9D8),
        .textMuted = h(0xB4B4C6),
        .textLabel = h(0xA3A3B8),
        .glassFill = h(0x1C1C26, 0.55),
        .glassStrokeBright = white(0.35),
        .glassStrokeDim = white(0.03),
        .glassShadow = RGBA::black.opacity(0.7),
        .cardFill = white(0.07),
        .cardStroke = white(0.08),
        .softCardFill = white(0.05),
        .chipFill = white(0.08),
        .trackFill = white(0.06),
        .segmentSelectedFill = white(0.16),
        .segmentSelectedText = h(0xFFFFFF),
        .controlFill = white(0.1),
        .controlStroke = white(0.1),
        .separator = white(0.1),
        .hoverFill = white(0.08),
        .primaryButtonGradient = {h(0x67E8F9), h(0xA5B4FC)},
        .primaryButtonText = h(0x0B0C14),
        .primaryButtonShadow = h(0x67E8F9, 0.5),
        .accent = h(0xA5B4FC),
        .accentTintFill = h(0x818CF8, 0.18),
        .accentTintText = h(0xC7D2FE),
        .highlightTerm = h(0x67E8F9),
        .glow = {h(0x22D3EE), h(0x818CF8), h(0xE879F9)},
        .glowOpacity = 0.45,
        .toneOnFill = h(0xF2F2F7),
        .toneOnText = h(0x0B0C14),
        .toneOffFill = white(0.08),
        .toneOffText = h(0xC9C9D8),
        .deletionText = h(0xFFA98A),
        .deletionFill = h(0xFB713C, 0.16),
        .insertionText = h(0x7EE8AE),
        .insertionFill = h(0x22C55E, 0.18),
        .success = h(0x4ADE80),
        .successText = h(0x7EE8AE),
        .successGradient = {h(0x4ADE80), h(0x22C55E)},
        .warningText = h(0xFDBA8C),
        .warningFill = h(0xFB713C, 0.16),
        .danger = h(0xFCA5A5),
        .xpText = h(0xFCD34D),
        .xpFill = h(0xFCD34D, 0.12),
        .xpShine = h(0xFCD34D, 0.26),
        .amberChipFill = h(0xFCD34D, 0.12),
        .flameFill = h(0xFB923C),
        .flameStroke = h(0xFDBA74),
        .streakGradient = {h(0xFB923C), h(0xEA580C)},
        .keyFill = white(0.1),
        .keyText = h(0xD4D4E0),
        .keyStroke = white(0.12),
        .selectionIdle = h(0x818CF8, 0.3),
        .selectionSweep = h(0x67E8F9, 0.55),
        .orbPillFill = h(0x101016, 0.72),
        .inkButtonFill = h(0xF2F2F7),
        .inkButtonText = h(0x0B0C14),
        .focusFill = h(0x818CF8, 0.22),
        .focusStroke = h(0xA5B4FC, 0.7),
        .skeletonFill = white(0.06),
        .skeletonShine = white(0.14),
        .waveIdle = white(0.2),
        .waveGradient = {h(0x67E8F9), h(0xA5B4FC)},
        .isDark = true,
    };
    return palette;
}

// Here hover and track fills darken with a low-alpha 0x1C1C3C, while cards stay mostly white.
// Opacity can differ from graphite for the same role: accentTintFill is opaque here but has alpha
// 0.18 there, so code must not assume that a role is translucent.
const CorvanePalette& CorvanePalette::givre() {
    // CorvaneOnboardingPalette::look starts from these values, so an edit here also changes
    // onboarding for each role it does not replace.
    static const CorvanePalette palette{
        .textPrimary = h(0x1C1C28),
        .textStrong = h(0x15152A),
        .textBody = h(0x26263A),
        .textSecondary = h(0x3A3A4E),
        .textMuted = h(0x4A4A5E),
        .textLabel = h(0x55556A),
        .glassFill = white(0.62),
        .glassStrokeBright = white(0.95),
        .glassStrokeDim = white(0.1),
        .glassShadow = h(0x1C1C3C, 0.4),
        .cardFill = white(0.78),
        .cardStroke = white(0.9),
        .softCardFill = white(0.5),
        .chipFill = white(0.7),
        .trackFill = h(0x1C1C3C, 0.07),
        .segmentSelectedFill = h(0xFFFFFF),
        .segmentSelectedText = h(0x1C1C28),
        .controlFill = white(0.8),
        .controlStroke = h(0x1C1C28, 0.08),
        .separator = h(0x1C1C28, 0.1),
        .hoverFill = h(0x1C1C3C, 0.06),
        .primaryButtonGradient = {h(0x5B57F5), h(0x4338CA)},
        .primaryButtonText = h(0xFFFFFF),
        .primaryButtonShadow = h(0x4338CA, 0.55),
        .accent = h(0x4F46E5),
        .accentTintFill = h(0xEEF0FF),
        .accentTintText = h(0x4338CA),
        .highlightTerm = h(0x1C1C28),
        .glow = {h(0x7C83FF), h(0xFF8BD1), h(0xFFC27A), h(0x6EE7F9)},
        .glowOpacity = 0.55,
        .toneOnFill = h(0x4338CA),
        .toneOnText = h(0xFFFFFF),
        .toneOffFill = h(0x1C1C3C, 0.06),
        .toneOffText = h(0x3F3F55),
        .deletionText = h(0xAD3413),
        .deletionFill = h(0xEA580C, 0.12),
        .insertionText = h(0x0F6B37),
        .insertionFill = h(0x16A34A, 0.16),
        .success = h(0x16A34A),
        .successText = h(0x0F6B37),
        .successGradient = {h(0x22C55E), h(0x0F9F55)},
        .warningText = h(0x9A3412),
        .warningFill = h(0xEA580C, 0.12),
        .danger = h(0xB42318),
        .xpText = h(0x8A4B06),
        .xpFill = h(0xFDE9B8),
        .xpShine = h(0xFFF6DD),
        .amberChipFill = h(0xFDF0D5),
        .flameFill = h(0xF97316),
        .flameStroke = h(0xC2410C),
        .streakGradient = {h(0xFB923C), h(0xEA580C)},
        .keyFill = white(0.85),
        .keyText = h(0x3A3A4C),
        .keyStroke = h(0x1C1C28, 0.1),
        .selectionIdle = h(0x4F46E5, 0.2),
        .selectionSweep = h(0x7C83FF, 0.45),
        .orbPillFill = white(0.72),
        .inkButtonFill = h(0x1C1C28),
        .inkButtonText = h(0xFFFFFF),
        .focusFill = h(0x4F46E5, 0.12),
        .focusStroke = h(0x4F46E5, 0.55),
        .skeletonFill = h(0x1C1C3C, 0.07),
        .skeletonShine = h(0x1C1C3C, 0.16),
        .waveIdle = h(0x1C1C3C, 0.18),
        .waveGradient = {h(0x6D6BFF), h(0x4338CA)},
        .isDark = false,
    };
    return palette;
}

RGBA CorvanePalette::referenceBackdrop() const {
    // A translucent role has no final colour until it is laid over something. Graphite's cardFill,
    // white at 0.07, over #0B0C14 turns the red channel from 11 into 11 + 0.07 × 244, about 28,
    // and contrast is measured against that result. The onboarding look keeps isDark false, so it
    // gets the light base.
    return isDark ? CorvaneWindowPalette::nightBase : CorvaneWindowPalette::wallpaperBase;
}

} // namespace corvane
