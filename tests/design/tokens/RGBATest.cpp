/*
 * Exercises the colour type on literal values, from building and alpha replacement to luminance,
 * contrast and layering. Results are compared exactly where the arithmetic should land on the same
 * double, and within 1e-12 where `over` divides by the combined alpha. The tests share no state,
 * so their order is free.
 */
#include "design/RGBA.h"

#include <cmath>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(RGBATest, HexReadsTheLow24BitsAndKeepsTheAlpha) {
    const RGBA c = RGBA::hex(0x1C1C28);
    EXPECT_EQ(c, (RGBA{0.10980392156862745, 0.10980392156862745, 0.1568627450980392, 1}));
    // The top byte is dropped rather than read as alpha: 0xFF and 0x00 there give the same opaque
    // colour.
    EXPECT_EQ(RGBA::hex(0xFF1C1C28), c);
    EXPECT_EQ(RGBA::hex(0x1C1C3C, 0.07), (RGBA{28 / 255.0, 28 / 255.0, 60 / 255.0, 0.07}));
    EXPECT_EQ(RGBA::white.opacity(0.62), RGBA::hex(0xFFFFFF, 0.62));
}

TEST(RGBATest, OpacityReplacesRatherThanMultiplies) {
    EXPECT_EQ(RGBA::white.opacity(0.62), (RGBA{1, 1, 1, 0.62}));
    EXPECT_EQ(RGBA::white.opacity(0.5).opacity(0.62), (RGBA{1, 1, 1, 0.62}));
}

TEST(RGBATest, LuminanceAndContrastFollowWcag) {
    EXPECT_EQ(RGBA::white.relativeLuminance(), 1.0);
    EXPECT_EQ(RGBA::black.relativeLuminance(), 0.0);
    // (1.0 + 0.05) / (0.0 + 0.05) is 21. The lighter colour goes on top, so swapping the two
    // changes nothing.
    EXPECT_EQ(RGBA::white.contrastRatio(RGBA::black), 21.0);
    EXPECT_EQ(RGBA::black.contrastRatio(RGBA::white), 21.0);
    const RGBA indigo = RGBA::hex(0x4F46E5);
    EXPECT_EQ(indigo.contrastRatio(indigo), 1.0);
    // Alpha plays no part.
    EXPECT_EQ(RGBA::white.opacity(0).relativeLuminance(), 1.0);
    // At exactly 0.03928 the linear branch is taken (0.04045 would be the other standard's threshold).
    const RGBA threshold{0.03928, 0, 0, 1};
    EXPECT_DOUBLE_EQ(threshold.relativeLuminance(), 0.2126 * 0.03928 / 12.92);
    const RGBA above{0.04, 0, 0, 1};
    EXPECT_DOUBLE_EQ(above.relativeLuminance(), 0.2126 * std::pow((0.04 + 0.055) / 1.055, 2.4));
}

TEST(RGBATest, CompositedOverAnOpaqueBackdrop) {
    const RGBA backdrop = RGBA::hex(0xC8D3F2).opacity(0.3); // its own alpha is ignored
    EXPECT_EQ(RGBA::hex(0x4F46E5, 0).composited(backdrop), backdrop.opacity(1));
    EXPECT_EQ(RGBA::hex(0x4F46E5).composited(backdrop), RGBA::hex(0x4F46E5));
    // Each channel is top * 0.5 + backdrop * (1 - 0.5), so full red over full blue gives 0.5 of
    // both.
    const RGBA half = RGBA{1, 0, 0, 0.5}.composited(RGBA{0, 0, 1, 1});
    EXPECT_EQ(half, (RGBA{0.5, 0, 0.5, 1}));
}

TEST(RGBATest, OverComposesTwoTranslucentColours) {
    struct Case {
        RGBA top;
        RGBA below;
        RGBA expected;
    };
    const Case cases[] = {
        {RGBA::clear, RGBA::clear, RGBA::clear},                        // no division by zero
        {RGBA{1, 0, 0, 0}, RGBA{0, 0, 1, 0}, RGBA::clear},              // zero alpha on both sides
        {RGBA::hex(0x4F46E5), RGBA{0, 1, 0, 0.3}, RGBA::hex(0x4F46E5)}, // opaque on top wins
        {RGBA{0, 0, 0, 0}, RGBA{0, 1, 0, 0.3}, RGBA{0, 1, 0, 0.3}},     // transparent on top leaves the other
        {RGBA{1, 0, 0, 0.5}, RGBA{0, 0, 1, 0.5}, RGBA{2.0 / 3, 0, 1.0 / 3, 0.75}},
    };
    // In the last row alpha is 0.5 + 0.5 * 0.5 = 0.75, red is 0.5 / 0.75 = 2/3 and blue is 0.25 /
    // 0.75 = 1/3.
    for (const Case& c : cases) {
        const RGBA out = c.top.over(c.below);
        EXPECT_NEAR(out.red, c.expected.red, 1e-12);
        EXPECT_NEAR(out.green, c.expected.green, 1e-12);
        EXPECT_NEAR(out.blue, c.expected.blue, 1e-12);
        EXPECT_NEAR(out.alpha, c.expected.alpha, 1e-12);
    }
    // NaN is unequal even to itself, so a NaN left in the result would fail this.
    EXPECT_EQ((RGBA{1, 0, 0, NAN}).over(RGBA{0, 0, 1, NAN}), RGBA::clear);
}

TEST(RGBATest, ComponentsAreNeverClamped) {
    const RGBA wide{1.2, -0.1, 0.5, 1};
    EXPECT_EQ(wide.opacity(0.4).red, 1.2);
    EXPECT_EQ(wide.composited(RGBA::black).green, -0.1);
}

} // namespace
} // namespace corvane
