/*
 * Fixes the palette colours as literal values, so a changed colour has to be changed here as well.
 * The two glass themes are checked role by role, then for the links between roles and for
 * equality, which the later checks rely on. The onboarding look is tested as a set of differences:
 * a copy of the light theme is edited and must then equal it. Translucent roles are laid over the
 * theme's backdrop before contrast is measured.
 */
#include "design/CorvaneBrand.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvanePalette.h"
#include "design/CorvaneWindowPalette.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Returns the shared palette by reference, so the tests read fields without copying the whole
// object.
const CorvanePalette& graphite() {
    return CorvanePalette::graphite();
}
const CorvanePalette& givre() {
    return CorvanePalette::givre();
}

TEST(PaletteTest, RolesPerTheme) {
    struct Case {
        const char* role;
        // A pointer to member lets one row check the same field in both themes, with the dark and
        // light values side by side.
        RGBA CorvanePalette::*field;
        RGBA dark;
        RGBA light;
    };
    const Case cases[] = {
        {"textPrimary", &CorvanePalette::textPrimary, RGBA::hex(0xF2F2F7), RGBA::hex(0x1C1C28)},
        {"glassFill", &CorvanePalette::glassFill, RGBA::hex(0x1C1C26, 0.55), RGBA::white.opacity(0.62)},
        {"glassShadow", &CorvanePalette::glassShadow, RGBA{0, 0, 0, 0.7}, RGBA::hex(0x1C1C3C, 0.4)},
        {"segmentSelectedFill", &CorvanePalette::segmentSelectedFill, RGBA::white.opacity(0.16), RGBA::white},
        {"accentTintFill", &CorvanePalette::accentTintFill, RGBA::hex(0x818CF8, 0.18), RGBA::hex(0xEEF0FF)},
        {"deletionText", &CorvanePalette::deletionText, RGBA::hex(0xFFA98A), RGBA::hex(0xAD3413)},
        {"orbPillFill", &CorvanePalette::orbPillFill, RGBA::hex(0x101016, 0.72), RGBA::white.opacity(0.72)},
        {"waveIdle", &CorvanePalette::waveIdle, RGBA::white.opacity(0.2), RGBA::hex(0x1C1C3C, 0.18)},
    };
    for (const Case& c : cases) {
        // The dot in c.field binds tighter than the pointer-to-member operator, so no parentheses
        // are needed.
        EXPECT_EQ(graphite().*c.field, c.dark) << c.role;
        EXPECT_EQ(givre().*c.field, c.light) << c.role;
    }
    EXPECT_TRUE(graphite().isDark);
    EXPECT_FALSE(givre().isDark);
    // The number of glow colours differs between themes, so code that draws the glow has to use
    // the list's size.
    EXPECT_EQ(graphite().glow.size(), 3);
    EXPECT_EQ(givre().glow.size(), 4);
    EXPECT_EQ(graphite().glowOpacity, 0.45);
    EXPECT_EQ(givre().glowOpacity, 0.55);
}

TEST(PaletteTest, SharedAndPairedRoles) {
    for (const CorvanePalette* p : {&graphite(), &givre()}) {
        EXPECT_EQ(p->streakGradient, (QList<RGBA>{RGBA::hex(0xFB923C), RGBA::hex(0xEA580C)}));
        // These roles are separate fields that must hold the same colour in both themes. Changing
        // one means changing its partner.
        EXPECT_EQ(p->successText, p->insertionText);
        EXPECT_EQ(p->warningFill, p->deletionFill);
        for (const QList<RGBA>* list : {&p->primaryButtonGradient, &p->successGradient, &p->waveGradient})
            EXPECT_EQ(list->size(), 2);
    }
}

TEST(PaletteTest, EqualityComparesEveryField) {
    EXPECT_NE(graphite(), givre());
    CorvanePalette copy = givre();
    EXPECT_EQ(copy, givre());
    // One thing is changed at a time, and the copy is reset from givre in between, so each
    // inequality has a single cause.
    copy.glowOpacity = 0.5;
    EXPECT_NE(copy, givre());
    copy = givre();
    // Same colours in another order must differ. Writing to the copy's list detaches it from the
    // shared data, so givre itself stays as it was.
    std::swap(copy.glow[0], copy.glow[1]);
    EXPECT_NE(copy, givre());
    copy = givre();
    copy.glow.append(copy.glow[0]);
    EXPECT_NE(copy, givre());
}

TEST(PaletteTest, ReferenceBackdropMeasuresTranslucentRoles) {
    // Channels run from 0 to 1, so byte values are divided by 255. The backdrop has to be opaque,
    // because it is the ground that translucent roles are laid on.
    EXPECT_EQ(graphite().referenceBackdrop(), (RGBA{11 / 255.0, 12 / 255.0, 20 / 255.0, 1}));
    EXPECT_EQ(givre().referenceBackdrop(), (RGBA{200 / 255.0, 211 / 255.0, 242 / 255.0, 1}));
    EXPECT_EQ(givre().referenceBackdrop(), CorvaneWindowPalette::wallpaperBase);
    EXPECT_EQ(graphite().referenceBackdrop(), CorvaneWindowPalette::nightBase);
    const RGBA glass = givre().glassFill.composited(givre().referenceBackdrop());
    // Source-over mixing: white at 0.62 adds 0.62 and the backdrop's red adds 0.38 * 200 / 255,
    // about 0.298, which gives about 0.918. Over an opaque ground the result is opaque too.
    EXPECT_DOUBLE_EQ(glass.red, 0.62 + 0.38 * 200 / 255.0);
    EXPECT_EQ(glass.alpha, 1);
    // Main text stays legible on each palette's glass over its backdrop (WCAG AA for body text).
    for (const CorvanePalette* p : {&graphite(), &givre()}) {
        // Contrast is defined between opaque colours, so the glass is first flattened onto the
        // backdrop.
        const RGBA ground = p->glassFill.composited(p->referenceBackdrop());
        EXPECT_GE(p->textPrimary.contrastRatio(ground), 4.5);
        EXPECT_GE(p->textLabel.contrastRatio(ground), 4.5);
    }
}

TEST(PaletteTest, OnboardingLookIsGivreWithItsOwnRoles) {
    const CorvanePalette& look = CorvaneOnboardingPalette::look();
    EXPECT_NE(look, givre());
    EXPECT_FALSE(look.isDark);
    EXPECT_EQ(look.controlStroke, (RGBA{0, 0, 0, 0}));
    // Setting the 25 replaced roles on a copy of givre gives look.
    CorvanePalette expected = givre();
    // The final comparison covers the fields not set here too, so a further difference from givre
    // fails until it is added to this list.
    expected.textSecondary = RGBA::hex(0x3F3F55);
    expected.glassFill = RGBA::hex(0xFFFFFF, 0.66);
    expected.glassShadow = RGBA::hex(0x1C1C3C, 0.45);
    expected.cardFill = RGBA::hex(0x1C1C3C, 0.07);
    expected.cardStroke = RGBA::hex(0x1C1C3C, 0.09);
    expected.softCardFill = RGBA::hex(0x1C1C3C, 0.07);
    expected.chipFill = RGBA::hex(0x1C1C3C, 0.07);
    expected.trackFill = RGBA::hex(0x1C1C3C, 0.08);
    expected.segmentSelectedFill = RGBA::hex(0x1C1C28);
    expected.segmentSelectedText = RGBA::hex(0xFFFFFF);
    expected.controlFill = RGBA::hex(0x1C1C3C, 0.09);
    expected.controlStroke = RGBA::hex(0x000000, 0);
    expected.separator = RGBA::hex(0x1C1C3C, 0.08);
    expected.primaryButtonShadow = RGBA::hex(0x67E8F9, 0.5);
    expected.accent = RGBA::hex(0x4338CA);
    expected.accentTintFill = RGBA::hex(0x818CF8, 0.18);
    expected.highlightTerm = RGBA::hex(0x4F46E5);
    // Replaces the whole list: givre has four glow colours and this look has three.
    expected.glow = {RGBA::hex(0x22D3EE), RGBA::hex(0x818CF8), RGBA::hex(0xE879F9)};
    expected.glowOpacity = 0.38;
    // successText is not replaced and keeps givre's value, so the pairing of these two roles is
    // checked for the two glass themes and not for this look.
    expected.insertionText = RGBA::hex(0x0E6534);
    expected.warningText = RGBA::hex(0xAD3413);
    expected.xpFill = RGBA::hex(0xFDF0D5);
    expected.keyFill = RGBA::hex(0x1C1C3C, 0.11);
    expected.keyText = RGBA::hex(0x3A3A4E);
    expected.keyStroke = RGBA::hex(0x1C1C3C, 0.13);
    EXPECT_EQ(look, expected);
}

TEST(PaletteTest, FixedGroups) {
    const auto& heat = CorvaneWindowPalette::heatLevels;
    // ASSERT guards the indexing below. Level 0 is translucent and lets the ground show through,
    // while levels 1 to 4 must be opaque.
    ASSERT_EQ(heat.size(), 5u);
    EXPECT_LT(heat[0].alpha, 1);
    for (std::size_t i = 1; i < heat.size(); ++i)
        EXPECT_EQ(heat[i].alpha, 1) << i;
    // The colours and their stops are kept in two arrays, so adding a colour means adding a stop
    // as well.
    EXPECT_EQ(CorvaneOnboardingPalette::orbGlow.size(), CorvaneOnboardingPalette::orbGlowStops.size());
    EXPECT_EQ(CorvaneBrand::mark, RGBA::white);
    EXPECT_EQ(CorvaneOnboardingPalette::word(OnboardingWordFlow::Tint::pink), RGBA::hex(0xB522C7));
    EXPECT_EQ(CorvaneOnboardingPalette::word(OnboardingWordFlow::Tint::green), RGBA::hex(0x0F6B37));
}

} // namespace
} // namespace corvane
