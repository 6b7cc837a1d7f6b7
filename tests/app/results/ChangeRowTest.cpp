/*
 * Checks a row of the change list from its geometry up to its pixels. The layout is tested first
 * as plain arithmetic, then a real row is clicked at the places that layout gives and read through
 * the accessibility interface, so both depend on the same tile rectangles. The last tests cover
 * the text lines a row is made of: the cache that shares them between builds, and how a line is
 * drawn and cut at its area. A cache needs startBuild with a palette before a row or a test takes
 * lines from it.
 */
#include "results/ChangeRow.h"

#include "ResultRender.h"
#include "design/CorvaneType.h"

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using Decision = CorrectionReview::Decision;

// Sizes are worked out from the right edge: 8 of padding, tiles of 24 with 4 between them, then 8
// before the text column. At width 340 two tiles start at 308 and 280, leaving a column of 280 - 8
// - 8 = 264.
TEST(ChangeRowLayout, PlacesTextsAndTiles) {
    struct Case {
        const char* what;
        int width, changeHeight;
        std::optional<int> captionHeight;
        int tiles;
        int height;
        QRect changeLine;
        std::optional<QRect> caption;
        QRect firstTile, lastTile;
    };
    // Heights add 7 above and below the taller of texts and tiles: 7 + 24 + 7 = 38 for one line, 7
    // + 18 + 2 + 15 + 7 = 49 with a caption. Tiles are centred in that height, (49 - 24) / 2
    // giving 12. At width 40 the first tile falls at -20, and the column stops at 0 instead of
    // going negative.
    for (const Case& c : {
             Case{"pending, one line: the tiles set the height", 340, 18, std::nullopt, 2, 38,
                  QRect(8, 7, 264, 24), std::nullopt, QRect(280, 7, 24, 24), QRect(308, 7, 24, 24)},
             Case{"pending with a caption: tiles centred on the texts", 340, 18, 15, 2, 49,
                  QRect(8, 7, 264, 18), QRect(8, 27, 264, 15), QRect(280, 12, 24, 24),
                  QRect(308, 12, 24, 24)},
             Case{"decided: one mark, a wider column", 340, 18, 15, 1, 49, QRect(8, 7, 292, 18),
                  QRect(8, 27, 292, 15), QRect(308, 12, 24, 24), QRect(308, 12, 24, 24)},
             Case{"narrower than its tiles: the column is empty, tiles stay", 40, 18, std::nullopt, 2, 38,
                  QRect(8, 7, 0, 24), std::nullopt, QRect(-20, 7, 24, 24), QRect(8, 7, 24, 24)},
         }) {
        SCOPED_TRACE(c.what);
        const ChangeRowLayout layout =
            ChangeRowLayout::make(c.width, c.changeHeight, c.captionHeight, c.tiles);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.changeLine, c.changeLine);
        EXPECT_EQ(layout.caption, c.caption);
        // Stops the case here on a wrong count, since the last tile is looked up by that count.
        ASSERT_EQ(layout.tileCount, c.tiles);
        EXPECT_EQ(layout.tiles[0], c.firstTile);
        EXPECT_EQ(layout.tiles[c.tiles - 1], c.lastTile);
    }
    // The wider of the two texts sets the width, here the caption's 150. Two tiles and their gap
    // take 24 + 4 + 24 = 52, a single mark takes 24.
    EXPECT_EQ(ChangeRowLayout::idealSize(QSize(120, 18), QSize(150, 15), 2), QSize(8 + 150 + 8 + 52 + 8, 49));
    EXPECT_EQ(ChangeRowLayout::idealSize(QSize(120, 18), std::nullopt, 1), QSize(8 + 120 + 8 + 24 + 8, 38));
}

// Without `explained` the change has no explanation, which leaves the row without a caption.
ReviewedChange change(Decision decision, bool explained = true) {
    const Explanation agreement{MistakeCategory::agreement, "Accord", "", "", "", {}, {}};
    return {{7, "était", "étaient", "était", "étaient", explained ? std::optional(agreement) : std::nullopt,
             decision},
            std::nullopt,
            std::nullopt};
}

// A row shown at a width, inside a themed holder as in the list.
struct Shown {
    // Declared before the holder so that it is destroyed after it: the row is the holder's child
    // and goes with it, while the cache it was built from still exists.
    ShapedLineCache lines;
    ThemeEnvironment theme = test::staticTheme(CorvanePalette::givre());
    QWidget holder;
    ChangeRow* row;

    explicit Shown(const ReviewedChange& change, int width = 340) {
        // Has to come before the row is made, as the row takes its lines from this cache in this
        // palette.
        lines.startBuild(theme.palette);
        row = new ChangeRow(change, false, lines, &holder);
        holder.setAttribute(Qt::WA_DontShowOnScreen);
        row->setGeometry(0, 0, width, row->sizeHint().height());
        holder.resize(width, row->height());
        holder.show();
    }
    // Worked out again from the row's present width, in the row's own coordinates, so clicks
    // follow the layout and not fixed numbers.
    QRect tile(int index) const { return row->layoutAt(row->width()).tiles[index]; }
};

TEST(ChangeRow, ClicksOnTextsAndTilesAreDistinct) {
    Shown shown(change(Decision::pending));
    ChangeRow* row = shown.row;
    QSignalSpy selected(row, &QAbstractButton::clicked);
    QSignalSpy ignored(row, &ChangeRow::ignoreClicked);
    QSignalSpy accepted(row, &ChangeRow::acceptClicked);

    // One click on each tile, counted only afterwards: a tile that sent the other's signal as well
    // would bring a count to 2.
    QTest::mouseClick(row, Qt::LeftButton, {}, shown.tile(0).center());
    QTest::mouseClick(row, Qt::LeftButton, {}, shown.tile(1).center());
    EXPECT_EQ(ignored.size(), 1);
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(selected.size(), 0) << "a tile decides without selecting by itself";

    // The text column starts at (8, 7), so (20, 12) lies in it and (2, 2) below lies in the
    // padding.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(selected.size(), 1) << "the texts select";
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(selected.size(), 1) << "the card's padding does nothing, as around the texts before";

    // A press that leaves its tile before the release decides nothing.
    QTest::mousePress(row, Qt::LeftButton, {}, shown.tile(1).center());
    // The release falls on the texts, yet it must not select either, because the press began on a
    // tile. Both counts therefore stay at 1.
    QTest::mouseMove(row, QPoint(20, 12));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_EQ(selected.size(), 1);
}

TEST(ChangeRow, AssistiveTechnologiesSeeTheRowAndItsTiles) {
    Shown pending(change(Decision::pending));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(pending.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_EQ(row->text(QAccessible::Name), "était  →  étaient");
    EXPECT_EQ(row->text(QAccessible::Description), "Grammaire · Accord") << "its caption";
    EXPECT_TRUE(row->state().checkable);
    EXPECT_FALSE(row->state().checked);
    ASSERT_EQ(row->childCount(), 2);
    QSignalSpy ignored(pending.row, &ChangeRow::ignoreClicked);
    QSignalSpy accepted(pending.row, &ChangeRow::acceptClicked);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* tile = row->child(i);
        EXPECT_EQ(tile->role(), QAccessible::Button);
        EXPECT_EQ(tile->parent(), row);
        EXPECT_EQ(row->indexOfChild(tile), i);
        // Accessibility rectangles are in screen coordinates, hence the mapping from the row. The
        // lookup by point below takes the same coordinates and has to find the same tile.
        EXPECT_EQ(tile->rect(), QRect(pending.row->mapToGlobal(pending.tile(i).topLeft()), QSize(24, 24)));
        EXPECT_EQ(row->childAt(tile->rect().center().x(), tile->rect().center().y()), tile);
        ASSERT_NE(tile->actionInterface(), nullptr);
        // Presses each tile without a mouse. The counts after the loop show that this sends the
        // same signals as a click.
        tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(row->child(0)->text(QAccessible::Name), "Ignorer");
    EXPECT_EQ(row->child(1)->text(QAccessible::Name), "Accepter");
    EXPECT_EQ(ignored.size(), 1);
    EXPECT_EQ(accepted.size(), 1);
    // Made only after the tiles were pressed, so it counts nothing but the press on the row
    // itself.
    QSignalSpy selected(pending.row, &QAbstractButton::clicked);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selected.size(), 1) << "pressing the row selects its change";

    // Once decided, a row has one child, a mark that names the decision and offers no action to
    // press.
    for (const auto& [decision, name] :
         {std::pair{Decision::accepted, "Acceptée"}, {Decision::ignored, "Ignorée"}}) {
        Shown decided(change(decision, false));
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(decided.row);
        EXPECT_TRUE(element->text(QAccessible::Description).isEmpty()) << "no caption before an explanation";
        ASSERT_EQ(element->childCount(), 1);
        EXPECT_EQ(element->child(0)->text(QAccessible::Name), name);
        EXPECT_EQ(element->child(0)->role(), QAccessible::StaticText) << "a mark, not a button";
        EXPECT_EQ(element->child(0)->actionInterface(), nullptr);
    }
}

TEST(ChangeRow, ALongChangeIsCutAndKeepsItsTilesInTheRow) {
    ReviewedChange longChange = change(Decision::pending);
    // Eight characters repeated 40 times make 320, far more than a row of 340 points can show.
    longChange.item.right = QString("étaient ").repeated(40);
    ShapedLineCache lines;
    lines.startBuild(CorvanePalette::givre());
    ChangeRow row(longChange, false, lines);
    EXPECT_GT(row.sizeHint().width(), 1000);
    // The text column counts for nothing here: padding, gap, two tiles and padding come to 76.
    EXPECT_EQ(row.minimumSizeHint().width(), 8 + 8 + 52 + 8)
        << "the texts may shrink to nothing, not the tiles";
    const ChangeRowLayout layout = row.layoutAt(340);
    // QRect::right() is the last column inside the rectangle, hence the 1: a tile at 308 and 24
    // wide ends at 331. The check below adds the 1 back to get from the end of the column, 271, to
    // the first tile at 280.
    EXPECT_EQ(layout.tiles[1].right(), 340 - 8 - 1);
    EXPECT_EQ(layout.changeLine.right() + 1 + 8, layout.tiles[0].left())
        << "the line is cut before the tiles";
}

// Lines are compared by identity, not by content: the same text in the same font, ink and style
// has to give back the very same line.
TEST(ShapedLineCache, SharesLinesWithinAndAcrossBuildsUntilUnusedOrRecoloured) {
    const QFont font = CorvaneType::font(13.5);
    const StyledText a{StyledRun::plain("était")}, b{StyledRun::plain("étaient")};
    ShapedLineCache cache;
    cache.startBuild(CorvanePalette::givre());
    const auto first = cache.line(a, font, &CorvanePalette::textPrimary);
    EXPECT_EQ(cache.line(a, font, &CorvanePalette::textPrimary), first) << "one layout for equal texts";
    EXPECT_NE(cache.line(a, font, &CorvanePalette::textLabel), first) << "another ink, another line";
    StyledText struck = a;
    struck[0].line = RunLine::strike;
    EXPECT_NE(cache.line(struck, font, &CorvanePalette::textPrimary), first) << "another style, another line";
    // Used in this first build only, as are the other ink and the struck style, so that the builds
    // below have something to forget.
    cache.line(b, font, &CorvanePalette::textPrimary);

    cache.startBuild(CorvanePalette::givre());
    EXPECT_EQ(cache.line(a, font, &CorvanePalette::textPrimary), first) << "a rebuild reuses it";
    // The build that ends here asked only for the first line, so of the four made in the first
    // build one remains.
    cache.startBuild(CorvanePalette::givre());
    EXPECT_EQ(cache.size(), 1) << "lines the last build did not use are forgotten";
    // A new palette makes the old lines useless even for equal text, since a line keeps the
    // colours it was shaped with.
    cache.startBuild(CorvanePalette::graphite());
    const auto recoloured = cache.line(a, font, &CorvanePalette::textPrimary);
    EXPECT_NE(recoloured, first);
    EXPECT_EQ(recoloured->palette(), CorvanePalette::graphite());
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// Where a line drawn at pixel ratio 2 left ink, as a rectangle in points.
QRect inked(const QImage& image) {
    // Starts as a null rectangle, which uniting ignores, so a picture without ink gives a null
    // box. Two pixels share a point: pixels 20 and 21 both count as point 10.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                box |= QRect(x / 2, y / 2, 1, 1);
    return box;
}

TEST(ShapedLine, CopiesOfTheDrawnLineMatchItsGlyphsAndStopAtTheArea) {
    // The strike and the fill put ink outside the letters, so the comparisons cover these
    // decorations too.
    StyledText runs{StyledRun::plain("était"), StyledRun::plain("  →  "), StyledRun::plain("étaient")};
    runs[0].line = RunLine::strike;
    runs[2].background = RunFill(Ink::insertionFill);
    const ShapedLine line(runs, CorvaneType::font(13.5, QFont::DemiBold), &CorvanePalette::textPrimary,
                          CorvanePalette::givre());
    // Each call starts from a clear picture, so whatever is not transparent afterwards was drawn
    // by the line.
    const auto draw = [&](QRect area, QPointF offset) {
        QImage image(QSize(200, 40) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(offset); // a fraction of a pixel: drawn directly, not copied
        line.draw(painter, area);
        return image;
    };
    // Leaves 10 points free on either side of the 200, so ink past the area would land in the
    // picture and be noticed.
    const QRect whole(10, 6, 180, line.size().height());
    const QImage copied = draw(whole, {0, 0});
    draw(whole, {0, 0}); // the second draw copies the line drawn by the first
    // A quarter point is half a pixel at this ratio. The shift is vertical only, so left edge and
    // width can still be compared with the copied line.
    const QImage direct = draw(whole, {0, 0.25});
    EXPECT_TRUE(whole.contains(inked(copied))) << "nothing past the area";
    EXPECT_NEAR(inked(copied).width(), line.size().width(), 2);
    EXPECT_EQ(inked(copied).left(), inked(direct).left());
    EXPECT_EQ(inked(copied).width(), inked(direct).width());

    // Narrower than the line: the last inked column has to be 10 + 30 - 1 = 39, whether the line
    // is copied or drawn directly.
    const QRect cut(10, 6, 30, line.size().height());
    EXPECT_EQ(inked(draw(cut, {0, 0})).right(), cut.right()) << "cut at the area's edge";
    EXPECT_EQ(inked(draw(cut, {0, 0.25})).right(), cut.right());
}

} // namespace
} // namespace corvane
