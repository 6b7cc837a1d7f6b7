/*
 * Checks that symbols exist as vector outlines and that painting them puts colour where it
 * belongs. The first test works on paths in grid units, and the later ones paint into images at a
 * device pixel ratio of 2 and read pixels back. Painting uses logical points while pixel reads use
 * device pixels, so probe coordinates are doubled. Each painter lives in an inner block, which
 * ends painting before the image is read.
 */
#include "design/SymbolIcon.h"

#include "app/support/RenderOutput.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Every symbol name the interface's views ask for.
const char* const usedNames[] = {
    "accessibility",
    "arrow.down.to.line",
    "arrow.left.arrow.right",
    "bolt.fill",
    "bookmark",
    "calendar",
    "character.bubble",
    "chart.bar",
    "checkmark",
    "chevron.right",
    "chevron.up.chevron.down",
    "exclamationmark.bubble",
    "exclamationmark.triangle",
    "flame.fill",
    "gearshape.fill",
    "globe",
    "keyboard.fill",
    "lightbulb",
    "lock",
    "lock.fill",
    "magnifyingglass",
    "minus",
    "pencil",
    "plus",
    "rectangle.stack",
    "sparkles",
    "speaker.wave.2",
    "star",
    "star.fill",
    "text.quote",
    "translate",
    "waveform",
    "xmark",
};

TEST(SymbolIconTest, EveryUsedNameHasAnOutlineOnTheGrid) {
    for (const char* name : usedNames) {
        const QString n = QString::fromLatin1(name);
        // ASSERT stops at the first missing name or empty outline, since the measurements below
        // mean nothing for an empty path.
        ASSERT_TRUE(SymbolIcon::has(n)) << name;
        const QPainterPath regular = SymbolIcon::outline(n, QFont::Normal);
        ASSERT_FALSE(regular.isEmpty()) << name;
        const QRectF bounds = regular.boundingRect();
        // The grid is 24 units wide, and one unit of margin on each side allows strokes to reach
        // slightly past it: -1 to 25.
        EXPECT_TRUE(QRectF(-1, -1, 26, 26).contains(bounds)) << name;
        EXPECT_GT(std::max(bounds.width(), bounds.height()), 12) << name; // no symbol is a speck
        // A heavier weight draws thicker strokes: its outline covers the regular one.
        const QPainterPath heavy = SymbolIcon::outline(n, QFont::Black);
        // This compares bounding boxes, not shapes. The regular box is shrunk by 0.01 on each side
        // so that equal edges do not fail through rounding.
        EXPECT_TRUE(heavy.boundingRect().contains(bounds.adjusted(0.01, 0.01, -0.01, -0.01))) << name;
    }
    EXPECT_FALSE(SymbolIcon::has(u"no.such.symbol"));
    // An unknown name yields an empty path instead of an error, so callers that must tell the
    // difference ask has first.
    EXPECT_TRUE(SymbolIcon::outline(u"no.such.symbol").isEmpty());
    EXPECT_TRUE(SymbolIcon::names().contains(QStringLiteral("xmark")));
}

// The side is in logical points and the image has twice as many pixels each way. It starts
// transparent, so a pixel's alpha shows whether anything was painted there.
QImage canvas(int side) {
    QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    return image;
}

TEST(SymbolIconTest, PaintsCentredAtItsPointSize) {
    QImage image = canvas(40);
    {
        QPainter p(&image);
        SymbolIcon::paint(p, u"minus", QPointF(20, 20), 20, QFont::Bold, Qt::red);
        // Painted second and in another colour, so if an unknown name drew anything at the centre,
        // the red check below would fail.
        SymbolIcon::paint(p, u"no.such.symbol", QPointF(20, 20), 20, QFont::Bold, Qt::blue);
    }
    // The bar crosses the centre and spans most of the 24-point square, not beyond it.
    EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::red));
    // The bar must still be there 8 points left of the centre, at pixel 24. At 12.5 points, pixel
    // 15, it must have ended, and 5 points above the centre nothing may show, which keeps the bar
    // thin.
    EXPECT_EQ(image.pixelColor(2 * (20 - 8), 40), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(2 * (20 - 12.5), 40)), 0);
    EXPECT_EQ(qAlpha(image.pixel(40, 2 * 15)), 0);
}

TEST(SymbolIconTest, TranslucentColourCoversOverlapsOnce) {
    QImage image = canvas(30);
    {
        QPainter p(&image);
        // Painting the two strokes one after the other would darken the crossing to about 128 +
        // 128 * 127 / 255 = 192 instead of 128, so the symbol has to be filled as one shape.
        SymbolIcon::paint(p, u"plus", QRectF(0, 0, 30, 30), QFont::DemiBold, QColor(0, 0, 0, 128));
    }
    // Where the two strokes cross the alpha is the same as on one stroke.
    EXPECT_NEAR(qAlpha(image.pixel(30, 30)), qAlpha(image.pixel(30, 12)), 2);
}

TEST(SymbolIconTest, SymbolSheetRender) {
    const QStringList& names = SymbolIcon::names();
    constexpr int cell = 44;
    constexpr int columns = 6;
    // Rounds up so that a part-filled last row still gets space: 33 names in 6 columns take (33 +
    // 5) / 6 = 6 rows.
    const int rows = int((names.size() + columns - 1) / columns);
    // The height is doubled twice, once for the pixel ratio and once for the dark copy of the
    // sheet below the light one.
    QImage image(columns * cell * 2, rows * cell * 2 * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        for (int i = 0; i < names.size(); ++i) {
            // The half cell moves from the corner to the centre: index 7 is column 1, row 1, so
            // its centre is (66, 66).
            const QPointF centre((i % columns + 0.5) * cell, (i / columns + 0.5) * cell);
            SymbolIcon::paint(p, names[i], centre, 20, QFont::DemiBold, QColor(0x1C, 0x1C, 0x28));
            // The same on dark ground at 11 pt bold, as the small buttons use it.
            const QPointF below = centre + QPointF(0, rows * cell);
            p.fillRect(QRectF(below.x() - cell / 2.0, below.y() - cell / 2.0, cell, cell),
                       QColor(0x0B, 0x0C, 0x14));
            SymbolIcon::paint(p, names[i], below, 11, QFont::Bold, QColor(0xF2, 0xF2, 0xF7));
        }
    }
    test::keepRender(image, QStringLiteral("design-symbols"));
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace corvane
