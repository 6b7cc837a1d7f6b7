/*
 * Checks the key cap and the chip at two levels: first the static functions that turn a spec and a
 * palette into sizes, colours and text, then the widgets that paint them. The widget tests render
 * over black at twice the size and compare sampled pixels with colours composited over the same
 * black, because palette fills may be translucent. Each view needs its environment and its size
 * before it is rendered. Both parts also pin down what assistive technology is told.
 */
#include "DesignRender.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/Chip.h"
#include "designsystem/KeyCap.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::near;

TEST(KeyCapTest, SizeGrowsPastTheMinimumOnlyForALongLabel) {
    const KeyCapSpec esc{QStringLiteral("esc"), false, 20, 48, 11};
    EXPECT_DOUBLE_EQ(KeyCap::size(esc).width(), 48); // narrower than minWidth − 10: exactly minWidth
    EXPECT_DOUBLE_EQ(KeyCap::size(esc).height(), 20);
    // The minimum width is only 20 here, so the label decides: its advance plus 10 of padding in
    // total. Measuring with the cap's own font keeps the check independent of which font the
    // machine has.
    const KeyCapSpec wide{QStringLiteral("Ctrl Maj Espace"), false, 20, 20, 11};
    const qreal label = QFontMetricsF(KeyCap::font(wide)).horizontalAdvance(wide.label);
    EXPECT_DOUBLE_EQ(KeyCap::size(wide).width(), label + 10);
    const KeyCapSpec tall{QStringLiteral("↵"), false, 20, 20, 30};
    EXPECT_GT(KeyCap::size(tall).height(), 20); // a taller line wins over `height`
    // The radius is 0.3 of the height: 20 gives 6, where the width of 48 would have given 14.4.
    EXPECT_DOUBLE_EQ(KeyCap::cornerRadius(esc), 6);
    EXPECT_DOUBLE_EQ(KeyCap::cornerRadius({QString(), false, 64, 64, 24}), 64 * 0.3);
}

// On an accent the button's text colour serves twice, in full for the label and at 18 % for the
// fill, and the border is absent rather than transparent.
TEST(KeyCapTest, OnAnAccentTheLabelFillAndBorderChange) {
    for (const CorvanePalette* p : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        EXPECT_EQ(KeyCap::look(*p, false), (KeyCap::Look{p->keyText, p->keyFill, p->keyStroke}));
        EXPECT_EQ(KeyCap::look(*p, true),
                  (KeyCap::Look{p->primaryButtonText, p->primaryButtonText.opacity(0.18), std::nullopt}));
    }
}

TEST(KeyCapTest, RendersFillBorderAndIsHiddenFromAccessibility) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        for (bool onAccent : {false, true}) {
            KeyCapView cap({QStringLiteral("esc"), onAccent, 20, 40, 11});
            cap.setEnvironment(test::stillEnvironment(*palette));
            cap.resize(cap.sizeHint());
            EXPECT_EQ(cap.size(), QSize(40, 20));
            const QImage image = test::renderWidget(cap, 2, Qt::black);
            const KeyCap::Look look = KeyCap::look(*palette, onAccent);
            const QColor fill = toQColor(look.fill.composited(RGBA::black));
            // The point lies left of the label and halfway down, so only the fill over black is
            // seen there.
            EXPECT_TRUE(near(colourAt(image, {3, 10}), fill)) << test::paletteName(*palette) << onAccent;
            // At twice the size, y = 0.25 falls in the first device row, which is where the border
            // runs along the top edge.
            const QColor edge = colourAt(image, {20, 0.25});
            // The border is painted over the fill, not beside it, so the expected colour stacks
            // border, fill and black in that order. Without a border the fill reaches the edge.
            if (look.border)
                EXPECT_TRUE(near(edge, toQColor(look.border->over(look.fill).composited(RGBA::black))));
            else
                EXPECT_TRUE(near(edge, fill));
            // The backdrop must show through here; a square-cornered fill would cover this pixel.
            EXPECT_EQ(colourAt(image, {0.25, 0.25}), QColor(Qt::black)) << "rounded corner";
            test::keepRender(image,
                             QStringLiteral("keycap-%1-%2").arg(test::paletteName(*palette)).arg(onAccent));
        }
    }
    KeyCapView cap({QStringLiteral("esc"), false, 20, 20, 11});
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&cap);
    ASSERT_NE(a11y, nullptr);
    // The invisible state keeps screen readers from announcing the cap, and having no children
    // leaves them nothing to reach beneath it.
    EXPECT_TRUE(a11y->state().invisible);
    EXPECT_EQ(a11y->childCount(), 0);
}

TEST(ChipTest, PaddingAndColoursFollowTheSpec) {
    const ChipSpec plain{QStringLiteral("Accord"), std::nullopt, std::nullopt, 11, QFont::Medium};
    // The padding grows with the type: 11 × 0.75 is 8.25 on each side, hence 16.5 in the width
    // below. The height adds a fixed 6 to the font's line instead.
    EXPECT_DOUBLE_EQ(Chip::horizontalPadding(plain), 8.25);
    const qreal text = QFontMetricsF(Chip::font(plain)).horizontalAdvance(plain.text);
    EXPECT_DOUBLE_EQ(Chip::size(plain).width(), text + 16.5);
    EXPECT_DOUBLE_EQ(Chip::size(plain).height(), QFontMetricsF(Chip::font(plain)).height() + 6);

    const CorvanePalette& givre = CorvanePalette::givre();
    // With neither colour given in the spec, both come from the palette.
    EXPECT_EQ(Chip::foreground(plain, givre), givre.textSecondary);
    EXPECT_EQ(Chip::background(plain, givre), givre.chipFill);
    ChipSpec tinted = plain;
    tinted.background = givre.accentTintFill; // only a background: the text colour stays
    EXPECT_EQ(Chip::foreground(tinted, givre), givre.textSecondary);
    EXPECT_EQ(Chip::background(tinted, givre), givre.accentTintFill);
}

TEST(ChipTest, LongTextStaysOnOneLineElided) {
    ChipSpec spec{QStringLiteral("Accord du participe passé avec avoir"), std::nullopt, std::nullopt, 11,
                  QFont::DemiBold};
    // 80 is too narrow for this sentence, so the text ends in an ellipsis; at the chip's own ideal
    // width it must come back whole, with no rounding that elides it by a hair.
    const QString shown = Chip::shownText(spec, 80);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(Chip::shownText(spec, Chip::size(spec).width()), spec.text);
    // Knowing the chip's ideal size changes nothing about what shows, just short of it, at it or past it.
    const QSizeF ideal = Chip::size(spec);
    // The widths just around the ideal matter most, since 0.01 short of it is where a shortcut
    // based on the known size could disagree with measuring the text.
    for (qreal width : {80.0, ideal.width() - 1, ideal.width() - 0.01, ideal.width(), ideal.width() + 1})
        EXPECT_EQ(Chip::shownText(spec, width, ideal), Chip::shownText(spec, width)) << width;

    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        ChipView chip(spec);
        chip.setEnvironment(test::stillEnvironment(*palette));
        chip.resize(80, chip.sizeHint().height());
        const QImage image = test::renderWidget(chip, 2, Qt::black);
        // The sample sits near the top edge, above the letters, so the text cannot tint it.
        EXPECT_TRUE(near(colourAt(image, {40, 2}), toQColor(palette->chipFill.composited(RGBA::black))));
        test::keepRender(image, QStringLiteral("chip-%1").arg(test::paletteName(*palette)));
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&chip);
        EXPECT_EQ(a11y->text(QAccessible::Name), spec.text); // the whole text, not the elided one
    }
    // The size a chip keeps follows its spec.
    ChipView chip(spec);
    // Asking for the hint before the spec changes matters: it gives the chip a size to keep, which
    // would show up below if it outlived the long text.
    const int wide = chip.sizeHint().width();
    chip.setSpec(ChipSpec{QStringLiteral("Accord"), std::nullopt, std::nullopt, 11, QFont::DemiBold});
    EXPECT_LT(chip.sizeHint().width(), wide);
    // A new chip with the same spec has no earlier size to reuse, so it serves as the reference.
    EXPECT_EQ(chip.sizeHint(), ChipView(chip.spec()).sizeHint());
}

} // namespace
} // namespace corvane
