/*
 * Draws a sheet of the palettes side by side, then reads one swatch back to prove that colours
 * reach the pixels unchanged. A table of names and member pointers drives the drawing, so one loop
 * serves all three palettes. Each palette gets a band filled with its own backdrop, then a grid of
 * role swatches, then its gradient lists. The remaining tests cover the helpers used for such
 * drawing: how gradients place their stops, and how section labels are set in type.
 */
#include "app/support/RenderOutput.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/Gradients.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Builds the label and the member pointer from one token, so the printed name cannot drift from
// the field it shows.
#define ROLE(name)                                                                                           \
    { #name, &CorvanePalette::name }
struct Role {
    const char* name;
    RGBA CorvanePalette::*field;
};
// The order matters: the sheet places swatches by index, and the pixel check at its end expects
// accent at index 23. Inserting a role before it means changing that number too.
const Role roles[] = {
    ROLE(textPrimary),
    ROLE(textStrong),
    ROLE(textBody),
    ROLE(textSecondary),
    ROLE(textMuted),
    ROLE(textLabel),
    ROLE(glassFill),
    ROLE(glassStrokeBright),
    ROLE(glassStrokeDim),
    ROLE(glassShadow),
    ROLE(cardFill),
    ROLE(cardStroke),
    ROLE(softCardFill),
    ROLE(chipFill),
    ROLE(trackFill),
    ROLE(segmentSelectedFill),
    ROLE(segmentSelectedText),
    ROLE(controlFill),
    ROLE(controlStroke),
    ROLE(separator),
    ROLE(hoverFill),
    ROLE(primaryButtonText),
    ROLE(primaryButtonShadow),
    ROLE(accent),
    ROLE(accentTintFill),
    ROLE(accentTintText),
    ROLE(highlightTerm),
    ROLE(toneOnFill),
    ROLE(toneOnText),
    ROLE(toneOffFill),
    ROLE(toneOffText),
    ROLE(deletionText),
    ROLE(deletionFill),
    ROLE(insertionText),
    ROLE(insertionFill),
    ROLE(success),
    ROLE(successText),
    ROLE(warningText),
    ROLE(warningFill),
    ROLE(danger),
    ROLE(xpText),
    ROLE(xpFill),
    ROLE(xpShine),
    ROLE(amberChipFill),
    ROLE(flameFill),
    ROLE(flameStroke),
    ROLE(keyFill),
    ROLE(keyText),
    ROLE(keyStroke),
    ROLE(selectionIdle),
    ROLE(selectionSweep),
    ROLE(orbPillFill),
    ROLE(inkButtonFill),
    ROLE(inkButtonText),
    ROLE(focusFill),
    ROLE(focusStroke),
    ROLE(skeletonFill),
    ROLE(skeletonShine),
    ROLE(waveIdle),
};
#undef ROLE

TEST(PaletteSheetTest, BothGlassPalettesOnTheirBackdrops) {
    // A role added to the table must be counted here as well. A field added to the palette alone
    // does not change this number.
    EXPECT_EQ(std::size(roles), 59u); // every single-colour role
    const CorvanePalette* palettes[] = {&CorvanePalette::graphite(), &CorvanePalette::givre(),
                                        &CorvaneOnboardingPalette::look()};
    constexpr double cellW = 150;
    constexpr double cellH = 30;
    constexpr int columns = 2;
    // Rounds up to (59 + 1) / 2 = 30 rows for the roles, plus one row for each of the five
    // gradient lists. With 35 rows of 30 points and three bands of 300, the sheet is 900 by 1050
    // points.
    const int rows = int((std::size(roles) + columns - 1) / columns) + 5;
    const QSize size(int(cellW * columns * 3), int(cellH * rows));
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(CorvaneType::font(CorvaneType::caption));
        for (int k = 0; k < 3; ++k) {
            const CorvanePalette& palette = *palettes[k];
            const QRectF column(k * cellW * columns, 0, cellW * columns, size.height());
            // The backdrop goes first because many roles are translucent and their look depends on
            // what lies under them.
            p.fillRect(column, toQColor(palette.referenceBackdrop()));
            for (std::size_t i = 0; i < std::size(roles); ++i) {
                // Fills row by row: index 23 goes to column 23 % 2 = 1 and row 23 / 2 = 11.
                const QRectF cell(column.left() + double(i % columns) * cellW, double(i / columns) * cellH,
                                  cellW, cellH);
                const QRectF swatch(cell.left() + 4, cell.top() + 4, 22, 22);
                p.fillRect(swatch, toQColor(palette.*roles[i].field));
                p.setPen(toQColor(palette.textPrimary));
                p.drawText(cell.adjusted(30, 0, 0, 0), Qt::AlignVCenter, QString::fromLatin1(roles[i].name));
            }
            // The lists, as gradients, below the roles.
            const std::pair<const char*, const QList<RGBA>*> lists[] = {
                {"primaryButtonGradient", &palette.primaryButtonGradient},
                {"glow", &palette.glow},
                {"successGradient", &palette.successGradient},
                {"streakGradient", &palette.streakGradient},
                {"waveGradient", &palette.waveGradient}};
            // Dividing as double before rounding up gives ceil(29.5) = 30, so the bars start at y
            // = 900. Integer division would give 29 and draw the first bar over the last role.
            double y = std::ceil(std::size(roles) / double(columns)) * cellH;
            for (const auto& [name, list] : lists) {
                const QRectF bar(column.left() + 4, y + 4, 100, 22);
                // The gradient is built for the bar's own rectangle, so its full colour range fits
                // the bar's width.
                p.fillRect(bar, horizontalGradient(*list, bar));
                p.setPen(toQColor(palette.textPrimary));
                p.drawText(QRectF(bar.right() + 6, y, cellW * 2, cellH), Qt::AlignVCenter,
                           QString::fromLatin1(name));
                y += cellH;
            }
        }
    }
    test::keepRender(image, QStringLiteral("design-palettes"));
    // The accent swatch (role 23, left column) carries each palette's accent exactly.
    const int accentRow = 23 / columns;
    for (int k = 0; k < 3; ++k) {
        // The probe is 15 points into the cell, the middle of a swatch that spans 4 to 26. For the
        // first palette that is pixel (2 * (150 + 15), 2 * (330 + 15)) = (330, 690). The exact
        // match also needs an opaque accent, since a translucent one would mix with the backdrop.
        const QPoint probe(int(2 * (k * cellW * columns + (23 % columns) * cellW + 15)),
                           int(2 * (accentRow * cellH + 15)));
        EXPECT_EQ(image.pixelColor(probe), toQColor(palettes[k]->accent)) << k;
    }
}

TEST(PaletteSheetTest, GradientStopsAreEvenlySpaced) {
    const RGBA a = RGBA::hex(0x5B57F5);
    const RGBA b = RGBA::hex(0x4338CA);
    const QLinearGradient two = verticalGradient(std::vector<RGBA>{a, b}, QRectF(0, 0, 10, 40));
    // The line runs down the middle of the rectangle, x = 10 / 2 = 5, from its top edge to its
    // bottom edge.
    EXPECT_EQ(two.start(), QPointF(5, 0));
    EXPECT_EQ(two.finalStop(), QPointF(5, 40));
    ASSERT_EQ(two.stops().size(), 2);
    EXPECT_EQ(two.stops()[0].second, toQColor(a));
    EXPECT_EQ(two.stops()[1].first, 1.0);
    // Stops sit at i / (n - 1), so the middle one of three is at 1 / 2.
    const QGradientStops three = evenStops(std::vector<RGBA>{a, RGBA::white, b});
    EXPECT_EQ(three[1].first, 0.5);
    // With one colour that formula would divide by zero, so the colour is given two stops and the
    // fill is even. An empty list gives no stops.
    EXPECT_EQ(evenStops(std::vector<RGBA>{a}).size(), 2); // uniform
    EXPECT_TRUE(evenStops({}).isEmpty());
    const QLinearGradient diagonal = diagonalGradient(std::vector<RGBA>{a, b}, QRectF(0, 0, 10, 40));
    EXPECT_EQ(diagonal.finalStop(), QPointF(10, 40));
}

TEST(PaletteSheetTest, SectionLabelsUpperCaseAccents) {
    // Capitals keep their accents, as French requires, so the conversion must be Unicode-aware and
    // not limited to ASCII letters.
    EXPECT_EQ(CorvaneType::sectionLabelText(QStringLiteral("Réglages généraux")),
              QStringLiteral("RÉGLAGES GÉNÉRAUX"));
    const QFont label = CorvaneType::sectionLabelFont();
    EXPECT_EQ(label.weight(), QFont::DemiBold);
    EXPECT_NEAR(label.letterSpacing(), CorvaneType::labelTracking, 1.0 / 64); // QFont keeps 1/64 px
    // QFont reports the families asked for, not the one found, so this holds even where the font
    // is not installed.
    EXPECT_EQ(label.families().first(), QStringLiteral("Inter"));
}

} // namespace
} // namespace corvane
