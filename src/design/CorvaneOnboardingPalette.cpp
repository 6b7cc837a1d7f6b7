/*
 * Builds the onboarding look once by copying the light palette and overwriting selected roles,
 * then hands out a reference to that one object.
 */
#include "design/CorvaneOnboardingPalette.h"

namespace corvane {

const CorvanePalette& CorvaneOnboardingPalette::look() {
    static const CorvanePalette palette = [] {
        // This is a copy, so givre itself stays unchanged. Roles not assigned below keep givre's
        // values: textPrimary follows an edit there, while textSecondary does not.
        CorvanePalette p = CorvanePalette::givre();
        p.textSecondary = RGBA::hex(0x3F3F55);
        p.glassFill = RGBA::white.opacity(0.66);
        p.glassShadow = RGBA::hex(0x1C1C3C, 0.45);
        p.cardFill = RGBA::hex(0x1C1C3C, 0.07);
        p.cardStroke = RGBA::hex(0x1C1C3C, 0.09);
        p.softCardFill = RGBA::hex(0x1C1C3C, 0.07);
        p.chipFill = RGBA::hex(0x1C1C3C, 0.07);
        p.trackFill = RGBA::hex(0x1C1C3C, 0.08);
        p.segmentSelectedFill = RGBA::hex(0x1C1C28);
        p.segmentSelectedText = RGBA::hex(0xFFFFFF);
        p.controlFill = RGBA::hex(0x1C1C3C, 0.09);
        p.controlStroke = RGBA::hex(0x000000, 0); // onboarding controls have no visible border
        p.separator = RGBA::hex(0x1C1C3C, 0.08);
        p.primaryButtonShadow = RGBA::hex(0x67E8F9, 0.5);
        p.accent = RGBA::hex(0x4338CA);
        p.accentTintFill = RGBA::hex(0x818CF8, 0.18);
        p.highlightTerm = RGBA::hex(0x4F46E5);
        // Three colours replace givre's four, so code drawing the glow must take the count from
        // the list.
        p.glow = {RGBA::hex(0x22D3EE), RGBA::hex(0x818CF8), RGBA::hex(0xE879F9)};
        p.glowOpacity = 0.38;
        p.insertionText = RGBA::hex(0x0E6534);
        p.warningText = RGBA::hex(0xAD3413);
        p.xpFill = RGBA::hex(0xFDF0D5);
        p.keyFill = RGBA::hex(0x1C1C3C, 0.11);
        p.keyText = RGBA::hex(0x3A3A4E);
        p.keyStroke = RGBA::hex(0x1C1C3C, 0.13);
        return p;
    }();
    return palette;
}

} // namespace corvane
