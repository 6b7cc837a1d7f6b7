#include "results/RunText.h"

#include "ResultRender.h"
#include "design/CorvaneType.h"
#include "results/DiffRendering.h"
#include "results/ResultBody.h"
#include "results/ResultParts.h"
#include "results/TextBandJob.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace corvane {
namespace {

StyledText paragraph(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Le chat dort sur le canapé numéro %1, puis il mange. ").arg(i);
    return {StyledRun::plain(text)};
}

// The text as the panel paints it: inside a body (for the palette), at pixel ratio 2.
struct Shown {
    ResultBody body{test::staticTheme(CorvanePalette::graphite())};
    RunText* text;

    explicit Shown(const StyledText& runs, std::optional<qreal> horizon = std::nullopt) {
        text = new RunText(runs, CorvaneType::font(17, QFont::Medium), &CorvanePalette::textBody, &body);
        text->setLineSpacing(7);
        text->setLayoutHorizon(horizon);
        body.setAttribute(Qt::WA_DontShowOnScreen);
        body.show();
        fit();
    }
    void fit() { text->resize(300, text->heightForWidth(300)); }
    QImage render() {
        QImage image(text->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        QPainter painter(&image);
        text->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

// Where the lines of a plain paragraph start at a width, laid out as RunText lays it out.
QList<qsizetype> lineStarts(const QString& text, int width) {
    QTextLayout layout(text, CorvaneType::font(17, QFont::Medium));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<qsizetype> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// Shortens the first word of a line in the middle to one letter: it may now fit at the end of the line
// before, which must then be laid out again.
void shortenAWordThatStartsALine(StyledText& runs) {
    QString& text = runs.last().text;
    const QList<qsizetype> starts = lineStarts(text, 300);
    for (qsizetype i = starts.size() / 2; i < starts.size(); ++i) {
        const qsizetype start = starts[i];
        const qsizetype end = text.indexOf(QLatin1Char(' '), start);
        if (end - start >= 5) {
            text.replace(start, end - start, QStringLiteral("a"));
            return;
        }
    }
    FAIL() << "no long word starts a line";
}

// Short texts shown alike share one layout; a text that differs in any of what it looks like (its runs'
// styles, font, colours, spacing, width, one line or not) paints as if laid out on its own.
TEST(RunText, ShortTextsShareALayoutOnlyWhenTheyLookAlike) {
    const QString words = QStringLiteral("Accepter la correction");
    struct Look {
        StyledText runs;
        QFont font;
        RGBA CorvanePalette::*ink;
        qreal spacing;
        int width;
        bool singleLine;
    };
    const QFont font = CorvaneType::font(17, QFont::Medium);
    StyledRun bold = StyledRun::plain(QStringLiteral("correction"));
    bold.bold = true;
    const std::vector<Look> looks{
        {{StyledRun::plain(words)}, font, &CorvanePalette::textBody, 7, 300, false},
        {{StyledRun::plain(words)},
         CorvaneType::font(17, QFont::Bold),
         &CorvanePalette::textBody,
         7,
         300,
         false},
        {{StyledRun::plain(words)}, font, &CorvanePalette::textSecondary, 7, 300, false},
        {{StyledRun::plain(words)}, font, &CorvanePalette::textBody, 2, 300, false},
        {{StyledRun::plain(words)}, font, &CorvanePalette::textBody, 7, 90, false},
        {{StyledRun::plain(words)}, font, &CorvanePalette::textBody, 7, 90, true},
        {{StyledRun::plain(QStringLiteral("Accepter la ")), bold},
         font,
         &CorvanePalette::textBody,
         7,
         300,
         false},
    };
    auto render = [](const Look& look) {
        ResultBody body{test::staticTheme(CorvanePalette::graphite())};
        auto* text = new RunText(look.runs, look.font, look.ink, &body);
        text->setLineSpacing(look.spacing);
        text->setSingleLine(look.singleLine);
        body.setAttribute(Qt::WA_DontShowOnScreen);
        body.show();
        text->resize(look.width, text->heightForWidth(look.width));
        QImage image(QSize(look.width, 90) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        QPainter painter(&image);
        text->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    std::vector<QImage> alone;
    for (const Look& look : looks) {
        RunText::clearSharedLayouts();
        alone.push_back(render(look));
    }
    RunText::clearSharedLayouts();
    for (const Look& look : looks)
        render(look);
    const int kept = RunText::sharedLayoutCount();
    EXPECT_GE(kept, int(looks.size()));
    for (std::size_t i = 0; i < looks.size(); ++i)
        EXPECT_TRUE(render(looks[i]) == alone[i]) << "look " << i;
    EXPECT_EQ(RunText::sharedLayoutCount(), kept) << "each look laid out again shares its first layout";
}

TEST(RunText, AStreamedChangeLaysOutAgainOnlyFromTheLinesItCanMove) {
    struct Case {
        const char* name;
        std::function<void(StyledText&)> change;
        bool keepsLines;
    };
    const std::vector<Case> cases{
        {"words appended", [](StyledText& runs) { runs.last().text += "Encore des mots."; }, true},
        {"a styled run appended",
         [](StyledText& runs) {
             StyledRun bold = StyledRun::plain(QStringLiteral("ajouté"), Ink::insertionText);
             bold.bold = true;
             bold.background = RunFill(Ink::insertionFill);
             runs.append(bold);
         },
         true},
        {"a word changed in the middle",
         [](StyledText& runs) {
             runs.last().text.replace(QStringLiteral("numéro 9,"), QStringLiteral("n° 9,"));
         },
         true},
        {"the first word of a line shortened", shortenAWordThatStartsALine, true},
        {"the tail cut", [](StyledText& runs) { runs.last().text.chop(120); }, true},
        {"the first word changed",
         [](StyledText& runs) { runs.last().text.replace(0, 2, QStringLiteral("Un")); }, false},
    };
    // Without a horizon the old text is drawn (its bands kept); with one that leaves most lines for later,
    // the text changes before they are laid out.
    for (const std::optional<qreal> horizon : {std::optional<qreal>(), std::optional<qreal>(150)})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(horizon ? "with a horizon" : "without a horizon");
            StyledText runs = paragraph(18);
            Shown streamed(runs, horizon);
            ASSERT_GT(streamed.text->height(), 600) << "tall enough to be drawn in bands";
            ASSERT_EQ(streamed.text->isLaidOutWhole(), !horizon);
            if (!horizon)
                streamed.render(); // draws and keeps the bands of the old text
            c.change(runs);
            streamed.text->setRuns(runs);
            EXPECT_EQ(streamed.text->keptLineCount() > 0, c.keepsLines);
            QCoreApplication::processEvents();
            streamed.fit();

            Shown fresh(runs);
            EXPECT_EQ(streamed.text->height(), fresh.text->height());
            const QImage image = streamed.render();
            EXPECT_TRUE(image == fresh.render()) << "same lines, same pixels as a text laid out whole";
            if (c.keepsLines && !horizon)
                test::keepRender(image, "runtext-streamed");
        }
}

TEST(RunText, ATallTextDrawnInPartsHasThePixelsOfOneDrawnWhole) {
    // Paints expose parts of a tall text first (a scrolled view, the rows a scroll reveals); the parts a
    // later paint adds must join them without a seam.
    struct Case {
        const char* name;
        QList<QRect> firstShown;
    };
    const Case cases[] = {
        {"the top rows", {QRect(0, 0, 300, 137)}},
        {"rows in the middle of a band, then rows above them",
         {QRect(0, 300, 300, 91), QRect(0, 270, 300, 30)}},
        {"rows across two bands, then rows below them", {QRect(0, 200, 300, 151), QRect(0, 351, 300, 20)}},
        {"a band's last rows, then its first", {QRect(0, 480, 300, 32), QRect(0, 256, 300, 12)}},
    };
    const StyledText runs = {StyledRun::plain(paragraph(9).last().text),
                             DiffRendering::struck(QStringLiteral("canapé")),
                             StyledRun::plain(paragraph(9).last().text)};
    Shown fresh(runs);
    const QImage whole = fresh.render();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown(runs);
        ASSERT_GT(shown.text->height(), 600) << "tall enough to be drawn in bands";
        QImage scratch(shown.text->size() * 2, QImage::Format_ARGB32_Premultiplied);
        scratch.setDevicePixelRatio(2);
        for (const QRect& part : c.firstShown) {
            QPainter painter(&scratch);
            shown.text->render(&painter, part.topLeft(), QRegion(part), QWidget::DrawChildren);
        }
        EXPECT_TRUE(shown.render() == whole);
    }
}

// A tall text's first bands, drawn on the text thread while the window does the rest of its frame, hold the
// pixels drawn here; a text changed after its layout (lines kept above the change, the rest laid out again)
// is not painted from the job of the old one.
TEST(RunText, FirstBandsDrawnOnTheTextThreadHoldThePixelsDrawnHere) {
    StyledRun inserted = StyledRun::plain(QStringLiteral("ajouté"), Ink::insertionText);
    inserted.bold = true;
    inserted.background = RunFill(Ink::insertionFill);
    const StyledText runs = {StyledRun::plain(paragraph(6).last().text),
                             DiffRendering::struck(QStringLiteral("canapé")), inserted,
                             StyledRun::plain(paragraph(9).last().text)};
    StyledText changed = runs;
    changed.first().text.replace(QStringLiteral("numéro 1,"), QStringLiteral("n° 1,"));
    // At the widget's own pixel ratio, the one the job draws at. The first render lays out the rest of the
    // text, which sets its height; the second shows it at that height, the first rows still as drawn.
    auto render = [](Shown& shown) {
        auto once = [&] {
            QImage image(shown.text->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            shown.text->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        once();
        shown.fit();
        return once();
    };
    auto drawnHere = [&](const StyledText& text) {
        RunText::setDrawsOnTextThread(false);
        Shown here(text, 150);
        RunText::setDrawsOnTextThread(true);
        return render(here);
    };
    const QImage expected = drawnHere(runs);

    const int drawnBefore = TextBandJob::drawnJobs();
    Shown there(runs, 150);
    ASSERT_GT(there.text->height(), 600) << "tall enough to be drawn in bands";
    TextBandJob::waitForTextThread();
    EXPECT_EQ(TextBandJob::drawnJobs(), drawnBefore + 1) << "one band down to the horizon";
    EXPECT_TRUE(render(there) == expected);

    Shown stale(runs, 150);
    TextBandJob::waitForTextThread();
    stale.text->setRuns(changed);
    stale.fit();
    TextBandJob::waitForTextThread();
    EXPECT_TRUE(render(stale) == drawnHere(changed));

    // Short first lines: the job's stretch of the text, guessed from them, ends above the horizon; the job
    // lays the whole text out and still draws its band, as drawn here.
    StyledText shortFirst = runs;
    shortFirst.first().text.prepend(QStringLiteral("Un\nDeux\n"));
    const int drawnBeforeShort = TextBandJob::drawnJobs();
    Shown cut(shortFirst, 150);
    TextBandJob::waitForTextThread();
    EXPECT_EQ(TextBandJob::drawnJobs(), drawnBeforeShort + 1);
    EXPECT_TRUE(render(cut) == drawnHere(shortFirst));
}

TEST(RunText, AWidthMeasuredBeforeItIsGivenPaintsTheTextAsItIsThen) {
    // Layouts ask for heights at widths the text gets only later; what was laid out for them must not
    // outlive a change made in between.
    struct Case {
        const char* name;
        std::function<void(Shown&)> change;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](Shown&) {}},
        {"other words", [](Shown& s) { s.text->setRuns(paragraph(3)); }},
        {"another font", [](Shown& s) { s.text->setTextFont(CorvaneType::font(15, QFont::Bold)); }},
        {"another palette", [](Shown& s) { s.body.setTheme(test::staticTheme(CorvanePalette::givre())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown measured(paragraph(4));
        measured.render();
        const int probed = measured.text->heightForWidth(240); // at 300 now
        c.change(measured);
        measured.text->resize(240, measured.text->heightForWidth(240));

        Shown fresh(paragraph(4));
        c.change(fresh);
        fresh.text->resize(240, fresh.text->heightForWidth(240));
        EXPECT_EQ(measured.text->height(), fresh.text->height());
        EXPECT_TRUE(measured.render() == fresh.render()) << "same pixels as a text laid out at that width";
        if (std::string(c.name) == "nothing changed")
            EXPECT_EQ(measured.text->height(), probed);
    }
}

TEST(RunText, LinesThatWrapAtNeitherWidthPaintAsLaidOutAtTheNewOne) {
    // Laid out wide (a hint), then given a narrower width that still wraps nothing: the lines are kept only
    // where they do not move with the width.
    struct Case {
        const char* name;
        QString text;
        Qt::Alignment alignment;
    };
    const Case cases[] = {
        {"left", QStringLiteral("Première ligne\nSeconde"), Qt::AlignLeft},
        {"right", QStringLiteral("Première ligne\nSeconde"), Qt::AlignRight},
        {"centred", QStringLiteral("Première ligne\nSeconde"), Qt::AlignHCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = [&](int laidAt) {
            auto s = std::make_unique<Shown>(StyledText{StyledRun::plain(c.text)});
            s->text->setAlignment(c.alignment);
            s->text->resize(laidAt, s->text->heightForWidth(laidAt));
            s->render();
            s->text->resize(300, s->text->heightForWidth(300));
            return s;
        };
        const auto wide = shown(900);
        const auto fresh = shown(300);
        EXPECT_EQ(wide->text->height(), fresh->text->height());
        EXPECT_TRUE(wide->render() == fresh->render());
    }
}

TEST(RunText, MeasuresAWideProposalWithoutWrapping) {
    Shown shown({StyledRun::plain(QStringLiteral("Première ligne\nSeconde ligne"))});
    RunText fresh({StyledRun::plain(QStringLiteral("Première ligne\nSeconde ligne"))},
                  CorvaneType::font(17, QFont::Medium), &CorvanePalette::textBody);
    fresh.setLineSpacing(7);
    fresh.resize(5000, 10);
    EXPECT_EQ(shown.text->heightForWidth(5000), fresh.heightForWidth(5000));
    EXPECT_EQ(shown.text->heightForWidth(5000), shown.text->heightForWidth(300)) << "two lines either way";
}

TEST(RunText, ALongTextNotLaidOutAnswersItsRoughHintWithoutShaping) {
    // A layout first asks a hint and then its height at the hint's width: neither lays out a text that would
    // run wider than any window. The real width does.
    RunText text(paragraph(120), CorvaneType::font(17, QFont::Medium), &CorvanePalette::textBody);
    const QSize hint = text.sizeHint();
    ASSERT_GT(hint.width(), 4096);
    EXPECT_EQ(text.heightForWidth(hint.width()), hint.height());
    EXPECT_EQ(text.laidLineCount(), 0);
    text.resize(600, 10);
    EXPECT_GT(text.heightForWidth(600), 20 * hint.height());
    EXPECT_GT(text.laidLineCount(), 20);
}

TEST(RunText, MeasuresAWiderProposalAsLaidOutAtIt) {
    // Shown wrapped at 300, then asked about wider widths, up to past the longest unwrapped line: the answer
    // must be the height of the text laid out at that width. A streamed ending laid out from a kept line
    // widens a paragraph that the lines kept from before no longer measure.
    const QString sentence = paragraph(2).last().text;
    struct Case {
        const char* name;
        StyledText first;
        StyledText then;
    };
    const Case cases[] = {
        {"one paragraph", paragraph(4), paragraph(4)},
        {"between explicit breaks",
         {StyledRun::plain("Court\n" + sentence + "\nFin")},
         {StyledRun::plain("Court\n" + sentence + "\nFin")}},
        {"a streamed ending", paragraph(4), paragraph(6)},
        {"a streamed ending after a break",
         {StyledRun::plain("Court\n" + sentence)},
         {StyledRun::plain("Court\n" + sentence + sentence)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown(c.first);
        const int before = shown.text->sizeHint().width();
        shown.text->setRuns(c.then);
        RunText fresh(c.then, CorvaneType::font(17, QFont::Medium), &CorvanePalette::textBody);
        fresh.setLineSpacing(7);
        fresh.resize(QWIDGETSIZE_MAX, 10);
        const int unwrapped = fresh.sizeHint().width();
        for (const int width : {320, 900, (before + unwrapped) / 2, unwrapped - 1, unwrapped + 1}) {
            SCOPED_TRACE(width);
            fresh.resize(width, 10);
            EXPECT_EQ(shown.text->heightForWidth(width), fresh.heightForWidth(width));
        }
    }
}

TEST(RunText, SelectsWithTheMouseAndCopies) {
    Shown shown({StyledRun::plain(QStringLiteral("Bonjour le\nmonde"))});
    RunText* text = shown.text;
    QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_EQ(text->selectedText(), "") << "a text that is not selectable keeps no selection";

    text->setSelectable(true);
    QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_EQ(text->selectedText(), "Bonjour");

    QTest::mousePress(text, Qt::LeftButton, {}, QPoint(0, 8));
    QTest::mouseMove(text, QPoint(text->width() - 1, text->height() - 4));
    QMouseEvent drag(QEvent::MouseMove, QPointF(text->width() - 1, text->height() - 4),
                     text->mapToGlobal(QPointF(text->width() - 1, text->height() - 4)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text, &drag);
    EXPECT_EQ(text->selectedText(), "Bonjour le\nmonde") << "across the line break, read back as a newline";

    text->select(0, 0);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Bonjour le\nmonde");
}

} // namespace
} // namespace corvane
