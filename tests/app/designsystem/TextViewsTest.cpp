/*
 * Checks the two text views both as data and as pixels: which characters come out bold or shown,
 * and what a rendered image then contains. The emphasis tests go from a marked string to runs, and
 * from runs to the shown text and its bold ranges, then draw the view on both palettes. The reveal
 * tests drive a hand-set clock shared through the environment, so each opacity belongs to an exact
 * instant. A view is given its environment, then its size, before it is drawn, because no layout
 * does that here.
 */
#include "DesignRender.h"
#include "design/CorvaneType.h"
#include "designsystem/EmphasizedText.h"
#include "designsystem/RevealingText.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// Pixels of `image` inside `area` that are close to `colour`.
int countNear(const QImage& image, QRectF area, QColor colour, int slack = 40) {
    int count = 0;
    const qreal dpr = image.devicePixelRatio();
    // The area is in logical pixels and the image in device pixels, so at ratio 2 a 30 wide area
    // covers 60 columns. Clipping to the image keeps pixel() within range, and an area wholly
    // outside counts 0.
    const QRect pixels = QRectF(area.topLeft() * dpr, area.size() * dpr).toRect() & image.rect();
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // bounds.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += test::near(QColor::fromRgba(image.pixel(x, y)), colour, slack);
    return count;
}

// Bold starts and lengths count in the shown text, after the markers are gone: in "x puis y" the
// second term starts at 7, though its letter stands at 13 in the source.
TEST(EmphasizedTextTest, MarkersBecomeBoldRunsOnlyWhenBalanced) {
    struct Case {
        const char* text;
        const char* shown;
        QList<std::pair<int, int>> bold; // start, length
    } const cases[] = {
        {"Le **participe** passé", "Le participe passé", {{3, 9}}},
        {"**terme**", "terme", {{0, 5}}},
        {"Un ** seul marqueur", "Un ** seul marqueur", {}}, // one marker: plain, asterisks shown
        {"**a** et **b", "**a** et **b", {}},               // three markers: plain
        {"avant **** après", "avant  après", {}},           // an empty pair draws nothing
        {"**x** puis **y**", "x puis y", {{0, 1}, {7, 1}}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        const auto runs = InlineEmphasis::runs(QString::fromUtf8(c.text));
        EXPECT_EQ(EmphasizedText::shownText(runs), QString::fromUtf8(c.shown)) << c.text;
        QList<std::pair<int, int>> bold;
        // Only bold stretches may be listed here, so plain text and an empty pair both have to
        // give an empty list.
        for (const auto& range : EmphasizedText::weights(runs)) {
            EXPECT_EQ(range.format.fontWeight(), QFont::Bold);
            bold << std::pair{range.start, range.length};
        }
        EXPECT_EQ(bold, c.bold) << c.text;
    }
}

TEST(EmphasizedTextTest, RendersTermsInTheHighlightColourAndReadsTheShownText) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        EmphasizedText view(
            QStringLiteral("Avec **avoir**, le participe s'accorde avec le complément placé avant."));
        view.setEnvironment(test::stillEnvironment(*palette));
        view.resize(220, view.heightForWidth(220));
        const QColor background = palette->isDark ? Qt::black : Qt::white;
        const QImage image = test::renderWidget(view, 2, background);
        const QFontMetricsF plain(CorvaneType::font(13));
        // The term starts after "Avec " set in the plain weight, so the plain metrics give its
        // left edge.
        const qreal termLeft = plain.horizontalAdvance(QStringLiteral("Avec "));
        const QRectF term(termLeft, 0, 30, plain.height());
        // Stopping 4 pixels short keeps the term's smoothed edge out of the count for the plain
        // word.
        const QRectF before(0, 0, termLeft - 4, plain.height());
        const QColor highlight = toQColor(palette->highlightTerm), muted = toQColor(palette->textMuted);
        EXPECT_GT(countNear(image, term, highlight, 12), 10) << test::paletteName(*palette);
        EXPECT_GT(countNear(image, before, muted, 12), 10);
        if (palette->isDark)
            EXPECT_EQ(countNear(image, before, highlight, 30), 0);
        // Two lines and the 3 points between them, less one pixel for rounding, is the least a
        // wrapped text can take.
        EXPECT_GT(view.height(), plain.height() * 2 + 3 - 1) << "wraps at the width offered";
        test::keepRender(image, QStringLiteral("emphasized-%1").arg(test::paletteName(*palette)));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Name),
                  QStringLiteral("Avec avoir, le participe s'accorde avec le complément placé avant."));
    }
}

TEST(RevealingTextTest, PacedWordsAppearOnTheClockAndStillEnvironmentsShowAll) {
    auto clock = std::make_shared<ManualAnimationClock>(1000);
    ThemeEnvironment live;
    live.clock = clock;
    const QString text = QStringLiteral("Il fait beau aujourd'hui");
    RevealingText view(text, CorvaneType::font(15), CorvanePalette::givre().textPrimary, false);
    view.setEnvironment(live);
    view.resize(300, view.heightForWidth(300));
    view.show();
    // The clock read 1000 during the set-up and the first word waits 0.2 s, so at 1000.1 it is
    // still fully hidden.
    EXPECT_DOUBLE_EQ(view.wordOpacity(0, 1000.1), 0.0);
    // Taking a render and clearing it gives a blank of the same size and format, which image
    // equality needs.
    QImage blank = test::renderWidget(view);
    blank.fill(Qt::transparent);
    EXPECT_EQ(test::renderWidget(view), blank) << "before the first word's wait, nothing shows";
    // Words start 0.045 s apart and fade for 0.4 s. Word 1 starts at 1000.245 and has just
    // finished here, while word 3 started at 1000.335 and is still fading.
    clock->set(1000.245 + 0.4);
    EXPECT_DOUBLE_EQ(view.wordOpacity(1, clock->now()), 1.0);
    EXPECT_LT(view.wordOpacity(3, clock->now()), 1.0);
    clock->set(1002);
    EXPECT_TRUE(view.timeline().isSettled(clock->now()));
    const QImage settled = test::renderWidget(view);
    EXPECT_GT(countNear(settled, view.rect(), toQColor(CorvanePalette::givre().textPrimary), 10), 50);

    // Each pass sets just one of the two flags, so either alone has to show the whole text. The
    // clock stands still meanwhile, so full opacity cannot come from time passing.
    for (bool reduce : {true, false}) {
        ThemeEnvironment still = live;
        still.reducesMotion = reduce;
        still.usesStaticBackdrop = !reduce;
        RevealingText fresh(text, CorvaneType::font(15), CorvanePalette::givre().textPrimary, true);
        fresh.setEnvironment(still);
        fresh.resize(300, fresh.heightForWidth(300));
        fresh.show();
        EXPECT_DOUBLE_EQ(fresh.wordOpacity(3, clock->now()), 1.0);
        EXPECT_TRUE(fresh.timeline().words().isEmpty()) << "the run leaves the state untouched";
        EXPECT_EQ(test::renderWidget(fresh), settled);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Name), text);
}

TEST(RevealingTextTest, WrapsWithThreePointsBetweenLinesAndSelects) {
    const QFont font = CorvaneType::font(15);
    RevealingText view(QStringLiteral("un deux trois quatre cinq six sept huit"), font, RGBA::black, true);
    const qreal line = view.heightForWidth(10000); // one line
    EXPECT_NEAR(line, QFontMetricsF(font).height(), 1.5);
    const int narrow = view.heightForWidth(90);
    // n lines take n * line + (n - 1) * 3, so adding 3 to both sides of the division gives n: with
    // lines of 18, a height of 81 gives 84 / 21 = 4.
    const int lines = int(std::round((narrow + 3) / (line + 3)));
    EXPECT_GT(lines, 2);
    EXPECT_NEAR(narrow, lines * line + (lines - 1) * 3, lines); // line heights are rounded up once

    RevealingText empty(QString(), font, RGBA::black, false);
    EXPECT_EQ(empty.heightForWidth(200), 0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&empty)->text(QAccessible::Name), QString());

    view.resize(400, view.heightForWidth(400));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(&view, QPoint(int(QFontMetricsF(font).horizontalAdvance(QStringLiteral("un deux"))), 5));
    // A drag is a move with no button changing but the left one held, which this event states
    // outright. Its x is the advance of "un deux", so the selection ends right after that word.
    QMouseEvent move(QEvent::MouseMove,
                     QPointF(QFontMetricsF(font).horizontalAdvance(QStringLiteral("un deux")), 5), QPointF(),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.selectedText(), QStringLiteral("un deux"));
}

} // namespace
} // namespace corvane
